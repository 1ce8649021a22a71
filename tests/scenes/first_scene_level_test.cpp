#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Scripts/Prefs_Keys.h"
#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/Ui.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/art/Artwork.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A level asked for at start is the stored level the first scene is built from: its scenery
// too, not only the board, and a first start's defaults (level 1) do not write over it.
TEST(FirstSceneLevel, TheAskedLevelIsStoredBeforeTheFirstSceneIsBuilt) {
    struct Case {
        const char* scene;
        std::optional<int> level;
        bool storedBefore;  // a returning player, whose stored level is 12
        int expectedLevel;
        const char* scenery;  // the game screen's backdrop; null for the home scene
    };
    const Case cases[] = {
        {"main", 41, false, 41, "screen-night"},
        {"main", 30, true, 30, "screen-dusk"},
        {"main", std::nullopt, false, 1, "screen-meadow"},
        {"main", std::nullopt, true, 12, "screen-sky"},
        {"home", 41, false, 41, nullptr},
        {"home", std::nullopt, false, 1, nullptr},
    };
    const auto artwork = art::Artwork::Draw(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " +
                     (c.level ? std::to_string(*c.level) : "none") +
                     (c.storedBefore ? ", returning" : ", first start"));
        const testsupport::TempFolder folder("first-scene");
        const fs::path data = folder / "data";
        engine::HeadlessBackend backend;
        app::GameAppOptions options;
        options.dataFolder = data;
        options.echoLog = false;
        options.audioSamples = false;
        options.services = std::make_shared<app::SandboxServices>();
        options.artwork = artwork;
        if (c.storedBefore) {
            app::GameApp earlier(backend, options);
            earlier.Start();
            earlier.world().Step();
            earlier.world().prefs().SetInt(Prefs_Keys::Current_Level, 12);
            earlier.world().prefs().Save();
        }
        options.firstScene = c.scene;
        options.level = c.level;
        app::GameApp app(backend, options);
        app.Start();
        app.world().RunFor(0.5);
        EXPECT_EQ(app.world().prefs().GetInt(Prefs_Keys::Current_Level), c.expectedLevel);
        if (c.scenery) {
            const engine::GameObject* backdrop = app.world().Find("Background");
            ASSERT_NE(backdrop, nullptr);
            const auto* image = backdrop->GetComponent<engine::Image>();
            ASSERT_TRUE(image && image->sprite);
            EXPECT_TRUE(image->sprite->name.starts_with(c.scenery)) << image->sprite->name;
        }
    }
}

}  // namespace
