#include "Scripts/Unsaved_Notice.h"

#include <algorithm>

#include "engine/Prefs.h"
#include "engine/World.h"

namespace {
// The first try again after 2 s of failing, then twice as long each time, at most 10 s
// apart: a storage that stays full is not asked every frame, nor its failure logged so.
constexpr float kFirstRetry = 2;
constexpr float kLongestRetry = 10;
}  // namespace

void Unsaved_Notice::Update() {
    engine::PreferenceStore& prefs = world().prefs();
    bool unsaved = prefs.Unsaved();
    if (!unsaved) {
        retryEvery_ = 0;
    } else if (retryEvery_ == 0) {
        retryEvery_ = untilRetry_ = kFirstRetry;
    } else if ((untilRetry_ -= world().time().unscaledDeltaTime) <= 0) {
        unsaved = !prefs.RetryUnsaved();
        retryEvery_ = std::min(retryEvery_ * 2, kLongestRetry);
        untilRetry_ = retryEvery_;
    }
    // The retry is counted here, not scheduled: the frame driver must not rest past it.
    if (retryEvery_ > 0) world().LookAgainWithin(untilRetry_);
    if (engine::GameObject* notice = Notice.get(); notice && notice->activeSelf() != unsaved)
        notice->SetActive(unsaved);
}
