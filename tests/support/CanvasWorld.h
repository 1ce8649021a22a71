// A headless world at 1280 x 720 with one canvas fitted to it: the ground the engine's UI tests
// build their screens on.
#pragma once

#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace testsupport {

struct CanvasWorld {
    engine::HeadlessBackend backend{1.0 / 60.0, {1280, 720}};
    engine::World world{backend, engine::WorldConfig::Quiet()};
    engine::GameObject* canvas = &MakeCanvas(world);

    static engine::GameObject& MakeCanvas(engine::World& world) {
        engine::GameObject& made = world.CreateObject("Canvas");
        auto& scaler = made.AddComponent<engine::ScreenFitCanvas>();
        scaler.referenceResolution = {1280, 720};
        scaler.Apply();
        return made;
    }
};

}  // namespace testsupport
