#include "engine/Present.h"

#include <algorithm>
#include <utility>

#include "engine/Painter.h"
#include "engine/World.h"

namespace engine {

bool Present::Frame(World& world) {
    now_ = world.time().unscaledTime;
    const bool wasDrifting = drifting();
    BuildDrawList(world, next_);
    moving_ = !next_.SameCommands(built_);
    if (moving_) built_ = next_;
    quietFrames_ = moving_ ? quietFrames_ + 1 : 0;
    if (keepAsBuilt_) asBuilt_ = next_;
    SnapToPixels(next_);
    const Damage damage = dirty_ ? Damage::Whole(next_.screen) : DamageBetween(shown_, next_);
    // Equal pixels: the new list stands for the frame on screen as well as the old one, and its
    // hit targets and controls are the ones now.
    std::swap(shown_, next_);
    painted_ = !damage.empty() || painter_.wantsRepaint();
    if (painted_) {
        quietFrames_ = 0;
        // A whole repaint (a new scene) lets go of the old list's pictures first, so that the
        // pictures gone with a scene are not held beside the new scene's while it paints.
        if (damage.whole) next_.commands.clear();
        painter_.Paint(shown_, damage, background_);
        painter_.Present();
        dirty_ = false;
        ++framesPainted_;
    }
    if (!moving_) {
        changedAt_.reset();
        driftPace_.reset();
        slowChange_ = false;
    } else if (painted_ && (wasDrifting || slowChange_)) {
        if (wasDrifting) {
            if (changedAt_) driftPace_ = now_ - *changedAt_;
            changedAt_ = now_;
        }
        // A slow drifter's change (it may take a frame or two): one frame at the frame pace
        // after it, not kDriftFrames; a list that goes on moving pixels is painted every frame.
        slowChange_ = driftPace_ && *driftPace_ >= kSlowDriftSeconds;
        if (slowChange_) quietFrames_ = kDriftFrames - 1;
    } else if (!painted_) {
        slowChange_ = false;
    }
    if (afterFrame) afterFrame(world, shown_, painted_);
    return painted_;
}

RestPlan Present::RestAfter(std::optional<double> idleSeconds) const {
    const bool dueNow = idleSeconds && *idleSeconds <= 0;
    if (painted_ || dirty_ || dueNow || (moving_ && !drifting())) return {};
    if (moving_) {
        double look = kDriftLookSeconds;
        // A little before the next change at the pace seen, so it shows within a look of it.
        if (changedAt_ && driftPace_)
            look = std::clamp(*changedAt_ + *driftPace_ - kDriftLookSeconds - now_,
                              kDriftLookSeconds, kLongestDriftLook);
        return {false, std::min(idleSeconds.value_or(look), look)};
    }
    return {false, idleSeconds};
}

}  // namespace engine
