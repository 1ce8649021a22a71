/*
 * Steps the world first, so the outcome reflects this frame's changes.
 */
#include "engine/FrameLoop.h"

#include "engine/World.h"

namespace engine {

FrameOutcome RunFrame(World& world) {
    world.Step();
    return {world.application().quitRequested, world.SecondsUntilDue()};
}

}  // namespace engine
