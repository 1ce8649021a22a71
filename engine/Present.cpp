#include "engine/Present.h"

#include <algorithm>
#include <utility>

#include "engine/Painter.h"

namespace engine {

bool Present::Frame(World& world) {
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
    if (afterFrame) afterFrame(world, shown_, painted_);
    return painted_;
}

RestPlan Present::RestAfter(std::optional<double> idleSeconds) const {
    const bool dueNow = idleSeconds && *idleSeconds <= 0;
    if (painted_ || dirty_ || dueNow || (moving_ && !drifting())) return {};
    if (moving_)
        return {false, std::min(idleSeconds.value_or(kDriftLookSeconds), kDriftLookSeconds)};
    return {false, idleSeconds};
}

}  // namespace engine
