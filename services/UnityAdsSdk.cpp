/*
 * Forwards the calls of a Unity-style ads interface to a shared sandbox host and turns the host's
 * answers back into listener calls. A filled load stores an ad id under its unit in loaded_, and a
 * show takes that id out again, so each show needs a filled load before it. Requests carry the
 * listener's liveness token beside callbacks that hold the listener by reference. Banners bypass
 * loaded_: two counters decide whether a late answer may still put one on screen.
 */
#include "services/UnityAdsSdk.h"

#include "engine/Scheduler.h"

namespace services {

namespace {
constexpr char kU = 'U';

// Classifies a unit by the sandbox's profile format: anything else is an interstitial.
AdFormat FormatOf(const std::string& adUnit) {
    // The search is case-sensitive and the order matters: a unit named with both words counts as
    // Rewarded, while "reward_1" matches neither and becomes an interstitial.
    if (adUnit.find("Reward") != std::string::npos) return AdFormat::Rewarded;
    if (adUnit.find("Banner") != std::string::npos) return AdFormat::Banner;
    return AdFormat::Interstitial;
}
}  // namespace

const char* ToString(UnityAdsCompletionState state) {
    switch (state) {
        case UnityAdsCompletionState::COMPLETED:
            return "COMPLETED";
        case UnityAdsCompletionState::SKIPPED:
            return "SKIPPED";
        // Leaves the switch for the final return, which also answers a value outside the
        // enumerators. Without a default label, compilers can warn when a new enumerator is not
        // handled.
        case UnityAdsCompletionState::UNKNOWN:
            break;
    }
    return "UNKNOWN";
}

const char* ToString(UnityAdsError error) {
    switch (error) {
        case UnityAdsError::NO_FILL:
            return "NO_FILL";
        case UnityAdsError::NOT_READY:
            return "NOT_READY";
        case UnityAdsError::TIMEOUT:
            return "TIMEOUT";
        case UnityAdsError::INTERNAL_ERROR:
            break;
    }
    return "INTERNAL_ERROR";
}

void SandboxUnityAdsSdk::Initialize(const std::string& gameId, bool testMode,
                                    IUnityAdsInitializationListener& listener) {
    gameId_ = gameId;
    testMode_ = testMode;
    host_->Init(kU, listener.ListenerAlive(), [&listener](bool ok) {
        if (ok)
            listener.OnInitializationComplete();
        else
            listener.OnInitializationFailed(UnityAdsError::INTERNAL_ERROR,
                                            "Initialization failed.");
    });
}

void SandboxUnityAdsSdk::Load(const std::string& adUnit, IUnityAdsLoadListener& listener) {
    host_->Load(kU, FormatOf(adUnit), listener.ListenerAlive(),
                [this, adUnit, &listener](bool filled) {
                    if (filled) {
                        // Stored before the listener is told, so a listener that calls Show from
                        // its loaded callback finds the ad. A second fill for the same unit
                        // replaces the first id.
                        loaded_[adUnit] = host_->NextAdId();
                        listener.OnUnityAdsAdLoaded(adUnit);
                    } else {
                        listener.OnUnityAdsFailedToLoad(adUnit, UnityAdsError::NO_FILL, "No fill.");
                    }
                });
}

void SandboxUnityAdsSdk::Show(const std::string& adUnit, IUnityAdsShowListener& listener) {
    const auto ad = loaded_.find(adUnit);
    if (ad == loaded_.end()) {
        // Nothing loaded for the unit: the show fails, as the SDK answers.
        host_->Post(0, listener.ListenerAlive(), [adUnit, &listener] {
            listener.OnUnityAdsShowFailure(adUnit, UnityAdsError::NOT_READY, "Ad not loaded.");
        });
        return;
    }
    const std::uint64_t id = ad->second;
    // The id is copied first because erasing invalidates the iterator. The entry goes before the
    // outcome is known, so even a show that fails to open uses up the load.
    loaded_.erase(ad);
    host_->Show(
        kU, FormatOf(adUnit), adUnit, id, listener.ListenerAlive(),
        [adUnit, &listener](bool opened) {
            if (opened)
                listener.OnUnityAdsShowStart(adUnit);
            else
                listener.OnUnityAdsShowFailure(adUnit, UnityAdsError::NOT_READY,
                                               "The ad could not be shown.");
        },
        [adUnit, &listener](AdEnd end) {
            listener.OnUnityAdsShowComplete(adUnit, end == AdEnd::Completed
                                                        ? UnityAdsCompletionState::COMPLETED
                                                        : UnityAdsCompletionState::SKIPPED);
        });
}

void SandboxUnityAdsSdk::BannerShow(const std::string& adUnit, IUnityAdsLoadListener& listener) {
    // Numbers this request so that its answer can be compared with the latest hide. Show 1
    // followed by a hide sets bannerHidden_ to 1, and 1 < 1 keeps the banner off; a later show 2
    // passes with 1 < 2. The listener hears of the load either way.
    const int show = ++bannerShows_;
    host_->Load(kU, AdFormat::Banner, listener.ListenerAlive(),
                [this, show, adUnit, &listener](bool filled) {
                    if (!filled) {
                        listener.OnUnityAdsFailedToLoad(adUnit, UnityAdsError::NO_FILL, "No fill.");
                        return;
                    }
                    if (bannerHidden_ < show) host_->presenter().ShowBanner(kU, adUnit);
                    listener.OnUnityAdsAdLoaded(adUnit);
                });
}

void SandboxUnityAdsSdk::BannerHide() {
    bannerHidden_ = bannerShows_;
    host_->presenter().HideBanner(kU);
}

}  // namespace services
