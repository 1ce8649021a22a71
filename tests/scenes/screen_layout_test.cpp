// Every screen on every shape the driver accepts, read from the draw list: each tile and each
// shown button lies wholly on the screen, no two of them overlap, and a press at a button's
// middle reaches that button (nothing is drawn over it). The screens are built with the
// artwork, as a window shows them, and without it, as the headless driver runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/Draw.h"
#include "engine/Prefs.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/headless/RecordingPainter.h"
#include "scenes/art/Artwork.h"
#include "support/TempFolder.h"

namespace {

struct Shape {
    int width, height;
};
constexpr Shape kShapes[] = {{1920, 1080}, {1280, 720}, {1024, 768}, {2340, 1080}, {1080, 2340}};

std::string NameOf(Shape s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

bool Within(const engine::GameObject* o, const engine::GameObject& root) {
    for (const engine::Transform* t = &o->transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

// Checks the controls drawn under `root` in the last frame; returns how many it checked.
int CheckControls(const engine::DrawList& frame, const engine::GameObject& root,
                  const std::string& where) {
    struct Shown {
        const engine::DrawnControl* control;
        engine::Rect box;
    };
    std::vector<Shown> shown;
    for (const engine::DrawnControl& c : frame.controls)
        if (c.drawn && c.object && Within(c.object, root)) shown.push_back({&c, c.quad.Bounds()});
    const float w = float(frame.screen.width), h = float(frame.screen.height);
    for (const Shown& s : shown) {
        const std::string name = where + " " + s.control->object->name();
        EXPECT_GE(s.box.min.x, -0.5f) << name << " leaves the screen on the left";
        EXPECT_GE(s.box.min.y, -0.5f) << name << " leaves the screen at the bottom";
        EXPECT_LE(s.box.max.x, w + 0.5f) << name << " leaves the screen on the right";
        EXPECT_LE(s.box.max.y, h + 0.5f) << name << " leaves the screen at the top";
        const engine::Vec2 middle = s.control->quad.Center();
        EXPECT_EQ(engine::ControlAbove(frame.TopmostAt(middle)), s.control->control)
            << name << ": a press at its middle reaches something else";
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const engine::Rect a = shown[i].box, b = shown[j].box;
            const float dx = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
            const float dy = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
            EXPECT_FALSE(dx > 0.5f && dy > 0.5f)
                << where << " " << shown[i].control->object->name() << " and "
                << shown[j].control->object->name() << " overlap";
        }
    return int(shown.size());
}

class ScreenLayout : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() { artwork_ = art::Artwork::Draw(); }
    static void TearDownTestSuite() { artwork_.reset(); }

    struct Run {
        engine::HeadlessBackend backend;
        std::unique_ptr<app::GameApp> app;
        engine::World& world() { return app->world(); }
        const engine::DrawList& frame() { return backend.lastFrame(); }
    };

    std::unique_ptr<Run> Start(Shape shape, const std::string& scene, int level) {
        auto run = std::make_unique<Run>();
        run->backend.SetScreen({shape.width, shape.height});
        run->backend.SetPainter(std::make_unique<engine::RecordingPainter>());
        app::GameAppOptions options;
        options.dataFolder = folder_ / (NameOf(shape) + scene + std::to_string(level));
        options.settingsFile = folder_ / "settings.json";
        options.firstScene = scene;
        options.echoLog = false;
        options.services = std::make_shared<app::SandboxServices>();
        if (GetParam()) options.artwork = artwork_;
        run->app = std::make_unique<app::GameApp>(run->backend, options);
        run->app->Start();
        if (level > 0) {
            run->world().prefs().SetInt(Prefs_Keys::Current_Level, level);
            run->world().LoadScene(scene);
        }
        run->world().RunFor(1.0);
        return run;
    }

    void SetUp() override {
        // A closed local port: the ad configuration falls back to the shipped document at once
        // instead of after a name lookup that takes its own time.
        std::ofstream(folder_ / "settings.json")
            << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
    }

    inline static std::shared_ptr<const art::Artwork> artwork_;
    const testsupport::TempFolder folder_{"layout"};
};

TEST_P(ScreenLayout, EveryTileAndButtonOfTheGameScreenIsOnTheScreenAndUncovered) {
    for (Shape shape : kShapes)
        for (int level : {1, 10, 30, 45}) {
            auto run = Start(shape, "main", level);
            const std::string where = NameOf(shape) + " level " + std::to_string(level);
            engine::GameObject* canvas = run->world().Find("Canvas");
            ASSERT_NE(canvas, nullptr);
            // Every tile of the board and the column's four buttons.
            const int rows[] = {5, 7, 9, 10}, columns[] = {8, 10, 12, 14};
            const int band = level <= 4 ? 0 : level <= 25 ? 1 : level <= 40 ? 2 : 3;
            EXPECT_EQ(CheckControls(run->frame(), *canvas, where), rows[band] * columns[band] + 4)
                << where;
        }
}

TEST_P(ScreenLayout, EveryPopupShowsAllItsButtonsOnTheScreen) {
    for (Shape shape : kShapes) {
        auto run = Start(shape, "main", 10);
        // The level-complete card holds the native ad only once the ad configuration is in: its
        // download runs in wall time, so wait for it rather than for a number of frames.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(AdsManager::Instance && AdsManager::Instance->adsConfig) &&
               std::chrono::steady_clock::now() < limit)
            run->world().RunFrames(1);
        ASSERT_TRUE(AdsManager::Instance && AdsManager::Instance->adsConfig) << NameOf(shape);
        run->world().RunFor(1.0);  // the networks' start-up
        GameController* c = GameController::instance;
        DDOL_Manager* ddol = DDOL_Manager::Instance;
        ASSERT_TRUE(c && ddol);
        const struct {
            engine::Ref<engine::GameObject> panel;
            int buttons;
        } popups[] = {{c->Pause_Panel, 3},
                      {c->Setting_Panel, 3},
                      // Its three buttons and the native ad, which has arrived within the fade.
                      {c->Level_Complete_Panel, 4},
                      {c->Game_Over_Panel, 2},
                      {c->WatchAdsForHint_Panel, 2},
                      {c->WatchAdsForReset_Panel, 2},
                      {ddol->Exit_Panel, 2}};
        for (const auto& popup : popups) {
            ASSERT_TRUE(popup.panel);
            // As a player sees it once its fade is over.
            ddol->StartCoroutine(ddol->Fade_In_Pop_Up(popup.panel));
            run->world().RunFor(1.5);
            const std::string where = NameOf(shape) + " " + popup.panel->name();
            EXPECT_EQ(CheckControls(run->frame(), *popup.panel, where), popup.buttons) << where;
            popup.panel->SetActive(false);
            run->world().RunFrames(2);
        }
    }
}

TEST_P(ScreenLayout, EveryHomeScreenShowsAllItsControlsOnTheScreen) {
    for (Shape shape : kShapes) {
        auto run = Start(shape, "home", 0);
        LoadingManager* m = LoadingManager::instance;
        ASSERT_NE(m, nullptr);
        // Each screen alone, as the manager switches them; the privacy screen's box and button.
        const struct {
            engine::Ref<engine::GameObject> panel;
            int controls;
        } screens[] = {
            {m->Loading_Panel, 0}, {m->Home_Panel, 2}, {m->Privacy_Screen, 2}, {m->Hint_Panel, 1}};
        for (const auto& shown : screens) {
            for (const auto& other : screens)
                if (other.panel) other.panel->SetActive(false);
            ASSERT_TRUE(shown.panel);
            shown.panel->SetActive(true);
            run->world().RunFrames(2);
            const std::string where = NameOf(shape) + " " + shown.panel->name();
            EXPECT_EQ(CheckControls(run->frame(), *shown.panel, where), shown.controls) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenLayout, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Artwork" : "Plain"; });

}  // namespace
