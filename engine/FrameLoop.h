#pragma once
// One frame of the app, the same on every platform. Who calls it differs: the desktop's
// blocking loop (SdlBackend::Run), a browser's animation-frame callback (one call per callback,
// no loop of its own), the headless driver's `frames` and `wait` (World::Step). Each frame the
// world steps (World::Advance: the clock, the platform's events, the components, the scheduler,
// tweens), the back end's Present paints what changed, a scene asked for is loaded, and the
// caller learns whether to go on and how long it may rest (Present::RestAfter).
#include <optional>

namespace engine {

class World;

struct FrameOutcome {
    // The app or the platform asked to stop.
    bool quit = false;
    // Real seconds until something is due (World::SecondsUntilDue): 0 while something moves
    // every frame; none while nothing waits on time. A caller that rests this long (and wakes
    // for the platform's events) misses nothing.
    std::optional<double> idleSeconds;
};

FrameOutcome RunFrame(World& world);

}  // namespace engine
