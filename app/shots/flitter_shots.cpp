// flitter-shots DIR [WxH ...]: runs the app with its artwork on the headless back end and
// paints chosen frames with Cairo into PNG files in DIR: the loading and home screens, a board
// of each band, the removal's line and butterflies, and every popup, on every screen shape
// (or the shapes given). For looking at the screens without a window.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/Draw.h"
#include "engine/Prefs.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/headless/RecordingPainter.h"
#include "scenes/art/Artwork.h"
#include "scenes/art/Frame.h"
#include "scenes/art/Paint.h"

namespace {

// Holds what the runs share: the output folder, the artwork and the growing contact sheet. Home
// and Board each start an app of their own, and Save adds to the sheet until WriteSheet empties
// it.
struct Shots {
    std::filesystem::path dir;
    std::shared_ptr<const art::Artwork> artwork;

    // The app is built on a reference to the backend, so the backend is declared first and
    // destroyed last. Keeping the Run on the heap leaves the backend's address unchanged when
    // Start hands it over.
    struct Run {
        engine::HeadlessBackend backend;
        std::unique_ptr<app::GameApp> app;
        std::string prefix;
        engine::World& world() { return app->world(); }
    };

    // Builds and starts a fresh app. A level of 0 leaves the start-up defaults alone; a positive
    // one is stored and the scene loaded again.
    std::unique_ptr<Run> Start(engine::ScreenSize shape, const std::string& scene, int level,
                               const std::string& tag) {
        auto run = std::make_unique<Run>();
        run->backend.SetScreen(shape);
        run->backend.SetPainter(std::make_unique<engine::RecordingPainter>());
        app::GameAppOptions options;
        options.dataFolder = dir / ("data-" + tag);
        // Clearing the folder makes each start a first run even when DIR was used before. Home
        // counts on this for its privacy and hint screens.
        std::filesystem::remove_all(options.dataFolder);
        options.firstScene = scene;
        options.echoLog = false;
        options.artwork = artwork;
        options.services = std::make_shared<app::SandboxServices>();
        run->app = std::make_unique<app::GameApp>(run->backend, options);
        run->app->Start();
        if (level > 0) {
            // After the start-up defaults, which set a first run's level.
            run->world().prefs().SetInt(Prefs_Keys::Current_Level, level);
            // The scene was already loaded by Start with the default level, so it is loaded again
            // now that the wanted one is stored.
            run->world().LoadScene(scene);
        }
        run->prefix = tag;
        return run;
    }

    // Every frame saved, small, for one contact sheet per shape.
    std::vector<engine::SpriteRef> sheet;

    // Paints the last frame the backend recorded, so callers must run at least a frame after a
    // change before saving it.
    void Save(Run& run, const std::string& what) {
        const std::filesystem::path file = dir / (run.prefix + "-" + what + ".png");
        const engine::SpriteRef frame = art::PaintFrame(run.backend.lastFrame());
        art::WritePng(*frame, file);
        const engine::ScreenSize s = run.backend.Screen();
        // Scaling by the longer side fits wide and tall screens to the same 640 pixel limit:
        // 1920x1080 is scaled by 1/3 to 640x360, and 1080x2340 by about 0.27 to roughly 295x640.
        sheet.push_back(art::Scaled(*frame, 640.0 / std::max(s.width, s.height)));
        std::cout << file.string() << "\n";
    }

    // Clearing afterwards keeps one shape's frames out of the next shape's sheet.
    void WriteSheet(const std::string& tag) {
        if (sheet.empty()) return;
        art::WriteSheet(sheet, 4, 64, dir / (tag + "-sheet.png"));
        sheet.clear();
    }

    // Uses the first quad the object drew in the last frame. An object that drew nothing gives
    // (-1, -1), which lies off the screen.
    static engine::Vec2 CentreOf(Run& run, const engine::GameObject& o) {
        auto drawn = run.backend.lastFrame().DrawnBy(o);
        return drawn.empty() ? engine::Vec2{-1, -1} : drawn.front()->quad.Center();
    }

    // The fade runs as a coroutine on the DDOL_Manager, so game time has to pass before the shot.
    // The panel is then switched off and two more frames run, to keep it out of the next picture.
    void Popup(Run& run, const engine::Ref<engine::GameObject>& panel, const std::string& what) {
        DDOL_Manager* ddol = DDOL_Manager::Instance;
        if (!panel || !ddol) return;
        ddol->StartCoroutine(ddol->Fade_In_Pop_Up(panel));
        run.world().RunFor(1.5);
        Save(run, what);
        panel->SetActive(false);
        run.world().RunFrames(2);
    }

    // The steps share one run and build on each other. Without `everything` it stops after the
    // plain board.
    void Board(engine::ScreenSize shape, int level, const std::string& tag, bool everything) {
        auto run = Start(shape, "main", level, tag);
        run->world().RunFor(1.0);
        Save(*run, "board");
        if (!everything) return;
        GameController* c = GameController::instance;
        if (!c) return;
        // The hint shows a joinable pair; pressing both starts the removal.
        c->OnClkHintBtn();
        run->world().RunFrames(2);
        Save(*run, "hint");
        // Both centres are read before the first press, while the last frame still shows the hint.
        const engine::Vec2 a = c->Hint1 ? CentreOf(*run, *c->Hint1) : engine::Vec2{-1, -1};
        const engine::Vec2 b = c->Hint2 ? CentreOf(*run, *c->Hint2) : engine::Vec2{-1, -1};
        run->world().PressAt(a);
        // A frame between the presses lets the first be handled on its own before the second
        // arrives.
        run->world().RunFrames(1);
        run->world().PressAt(b);
        run->world().RunFrames(3);
        Save(*run, "removal-line");
        // The removal is caught twice: three frames after the second press, and again 0.2 seconds
        // later. The further second below lets it move on before the popups are shown.
        run->world().RunFor(0.2);
        Save(*run, "removal-flight");
        run->world().RunFor(1.0);
        // The texts the level's end writes on its two panels.
        if (GamePlay* g = GamePlay::Inst) g->Set_Text_Cmplt(1);
        for (const Game_Popup& popup : Game_Popups)
            Popup(*run, c->*popup.panel, std::string(popup.label));
        // The loader is switched on by hand, so its picture needs no ad to be running; the search
        // has to include inactive objects to find it while it is hidden.
        if (engine::GameObject* loader = run->world().FindIncludingInactive("Loader")) {
            loader->SetActive(true);
            run->world().RunFrames(2);
            Save(*run, "ad-loader");
            loader->SetActive(false);
        }
        if (DDOL_Manager* ddol = DDOL_Manager::Instance) {
            Popup(*run, ddol->Exit_Panel, "exit");
            if (ddol->Internet_Panel) {
                // Unlike the exit panel, this one is switched on directly, so two frames are
                // enough and no fade time is needed.
                ddol->Internet_Panel->SetActive(true);
                run->world().RunFrames(2);
                Save(*run, "no-connection");
                ddol->Internet_Panel->SetActive(false);
            }
        }
    }

    // One run walks the whole way from loading to the hint screen, so each shot depends on the
    // steps before it. Without a LoadingManager it ends after the first two.
    void Home(engine::ScreenSize shape, const std::string& tag) {
        auto run = Start(shape, "home", 0, tag);
        run->world().RunFor(0.5);
        Save(*run, "loading");
        // A first run: the loading ends on the privacy screen.
        run->world().RunFor(12);
        Save(*run, "privacy");
        LoadingManager* m = LoadingManager::instance;
        if (!m) return;
        if (m->toggle) m->toggle->SetIsOn(true);
        run->world().RunFrames(2);
        Save(*run, "privacy-ticked");
        m->Privacy_Close();
        run->world().RunFor(2);
        Save(*run, "home");
        // Play on a first run shows the hint screen behind the cover.
        m->PlayBtn_Click();
        // A short wait catches the cover while it is up; the three seconds after it let the hint
        // screen appear.
        run->world().RunFor(0.3);
        Save(*run, "cover");
        run->world().RunFor(3);
        Save(*run, "hint");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: flitter-shots DIR [WxH ...]\n";
        return 2;
    }
    Shots shots;
    shots.dir = argv[1];
    std::filesystem::create_directories(shots.dir);
    std::vector<engine::ScreenSize> shapes;
    // All sizes are read before anything is drawn, so a bad one ends the program with status 2 and
    // no pictures.
    for (int i = 2; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            std::cerr << "not a size: " << argv[i] << "\n";
            return 2;
        }
        shapes.push_back({w, h});
    }
    if (shapes.empty())
        shapes = {{1920, 1080}, {1280, 720}, {1024, 768}, {2340, 1080}, {1080, 2340}};
    // Drawn once and shared by every run.
    shots.artwork = art::Artwork::Draw();
    for (engine::ScreenSize s : shapes) {
        const std::string tag = std::to_string(s.width) + "x" + std::to_string(s.height);
        // Home and Board destroy their app before returning, so only one app at a time stands
        // behind the global instance pointers.
        shots.Home(s, tag + "-home");
        shots.Board(s, 10, tag, true);
        // Level 10 gets the full set on each shape. The other levels add a plain board at the
        // first shape's size, with tags such as 1920x1080-level30.
        if (s.width == shapes.front().width && s.height == shapes.front().height)
            for (int level : {1, 30, 45})
                shots.Board(s, level, tag + "-level" + std::to_string(level), false);
        shots.WriteSheet(tag);
    }
    return 0;
}
