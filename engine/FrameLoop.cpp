#include "engine/FrameLoop.h"

#include "engine/Present.h"
#include "engine/World.h"

namespace engine {

namespace {

void OneFrame(World& world) {
    world.Advance();
    if (Present* present = world.backend().present()) present->Frame(world);
    world.LoadAskedScene();
}

}  // namespace

FrameOutcome RunFrame(World& world) {
    OneFrame(world);
    return {world.application().quitRequested, world.SecondsUntilDue()};
}

// Defined with the frame driver: a frame stepped by hand is the same frame.
void World::Step() {
    OneFrame(*this);
}

}  // namespace engine
