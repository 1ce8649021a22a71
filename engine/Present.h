#pragma once
// Presenting, the same on every back end with a screen: each frame the world's draw list is built
// and snapped to whole pixels, compared with the list on screen, and only the damage is painted
// (engine/Damage); then the frame driver asks how long it may rest.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Damage.h"
#include "engine/Draw.h"

namespace engine {

class Painter;
class World;

// A draw list that keeps changing without moving a pixel (a slow countdown bar) for this many
// frames in a row is looked at less often: every kDriftLookSeconds, or, once two of its visible
// changes were seen, shortly before the next is due at their pace (at most kLongestDriftLook
// ahead); a visible change brings the frame pace back for as long as pixels go on changing.
constexpr int kDriftFrames = 4;
constexpr double kDriftLookSeconds = 0.05;
constexpr double kLongestDriftLook = 2.0;
// A drifter this slow between visible changes (a countdown bar) gets one frame at the frame
// pace after each.
constexpr double kSlowDriftSeconds = 0.25;

// What the frame driver does after a frame.
struct RestPlan {
    // The next frame at the frame pace (the frame cap, the browser's animation frames).
    bool everyFrame = true;
    // Otherwise a rest of at most this long, ended early by input or a wake; none: until one.
    std::optional<double> seconds;
};

class Present {
  public:
    // `keepAsBuilt`: each frame's list is also kept as built, before its snap (asBuilt()).
    Present(Painter& painter, Color background, bool keepAsBuilt = false)
        : painter_(painter), background_(background), keepAsBuilt_(keepAsBuilt) {}

    // Paints the world's frame where it differs from the one on screen; true when it painted.
    bool Frame(World& world);
    // The screen lost what it showed (resized, exposed, shown again): the next frame paints
    // it whole.
    void Invalidate() { dirty_ = true; }
    // Runs after each frame's paint or its decision not to: what a back end keeps in step
    // with the screen (the page's hidden document).
    std::function<void(World&, const DrawList& shown, bool painted)> afterFrame;

    // After a frame, with the world's time until something is due (World::SecondsUntilDue):
    // the frame pace while it painted, the screen needs painting, something is due now or the
    // list moved in the last few frames; a drifting list is looked at as said above; else the
    // rest lasts until the next due wait (none: until something wakes the driver).
    RestPlan RestAfter(std::optional<double> idleSeconds) const;

    // The list on screen, snapped.
    const DrawList& shown() const { return shown_; }
    // The last frame's list as built, when kept (else empty): a painter of its own that places
    // every command exactly (the shots') paints this one.
    const DrawList& asBuilt() const { return asBuilt_; }
    bool painted() const { return painted_; }
    bool dirty() const { return dirty_; }
    // The list changed as built in the last frame, whether or not a pixel did.
    bool moving() const { return moving_; }
    // Moving for kDriftFrames frames in a row without a pixel changing.
    bool drifting() const { return moving_ && quietFrames_ >= kDriftFrames; }
    std::uint64_t framesPainted() const { return framesPainted_; }
    Painter& painter() { return painter_; }
    Color background() const { return background_; }

  private:
    Painter& painter_;
    Color background_;
    DrawList shown_, next_;
    DrawList built_;  // the last list whose commands moved, as built
    bool keepAsBuilt_;
    DrawList asBuilt_;
    bool moving_ = false;
    int quietFrames_ = 0;
    bool dirty_ = true;
    double now_ = 0;                   // the world's real time at the last frame
    std::optional<double> changedAt_;  // when the drifting list last moved a pixel
    std::optional<double> driftPace_;  // seconds between its last two visible changes
    bool slowChange_ = false;          // painting a slow drifter's change
    bool painted_ = false;
    std::uint64_t framesPainted_ = 0;
};

}  // namespace engine
