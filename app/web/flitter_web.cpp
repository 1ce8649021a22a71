// flitter.js and flitter.wasm: the game in the browser. The app on the web back end, its stored
// progress in the browser's storage, and a small read-only hook for tests and the curious: the
// page's window.flitter.command("board" | "state" | "buttons" | "app" | "frames" | "timing" |
// "where ..." | "under X Y").
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/LoadingManager.h"
#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "app/driver/GameView.h"
#include "engine/Draw.h"
#include "engine/backend/web/WebBackend.h"
#include "scenes/SandboxAdOverlay.h"
#include "scenes/art/Artwork.h"
#include "services/WallClock.h"

extern "C" void flitter_page_game_state(int adShown, int onHome, int safePoint);

namespace {

using nlohmann::json;

std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The page's own settings over the shipped ones: the ad configuration document beside the page,
// on the page's origin.
std::filesystem::path WebSettings() {
    const std::string adsUrl =
        emscripten_run_script_string("new URL('ads.json', document.baseURI).href");
    const std::filesystem::path file = "/site/settings.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json{{"adConfigUrl", adsUrl}}.dump();
    return file;
}

// The page's address may ask for a faster game, `?timeScale=8`: the page tests wait less.
engine::WebOptions PageOptions(std::function<void()> afterFrame) {
    engine::WebOptions options;
    options.afterFrame = std::move(afterFrame);
    options.timeScale = std::strtod(
        emscripten_run_script_string("new URLSearchParams(location.search).get('timeScale') || ''"),
        nullptr);
    return options;
}

class WebProgram {
  public:
    WebProgram() {
        app::GameAppOptions options;
        options.settingsFile = WebSettings();
        options.dataFolder = "/data";
        options.seed =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        options.echoLog = true;
        // Drawn at the canvas's density (as the canvases scale the 1920 x 1080 reference), as
        // the desktop draws it for its window.
        const engine::ScreenSize screen = backend_.Screen();
        const float density =
            std::sqrt(float(screen.width) / 1920.0f * float(screen.height) / 1080.0f);
        options.artwork = art::Artwork::Draw(std::clamp(density, 0.25f, 4.0f));
        // The sandbox networks' ads show on the page, and the player closes them.
        app::SandboxOptions sandbox;
        sandbox.adPresenter = [artwork = options.artwork](engine::World& world) {
            return std::make_shared<SandboxAdOverlay>(world, artwork);
        };
        // Reminders fall due on the device's clock, which runs on while the tab is hidden.
        sandbox.wallClock = std::make_shared<services::SystemWallClock>();
        sandbox_ = std::make_shared<app::SandboxServices>(std::move(sandbox));
        options.services = sandbox_;
        app_ = std::make_unique<app::GameApp>(backend_, options);
    }

    void Run() {
        app_->Start();
        backend_.Run(app_->world());
    }

    // The hook's answers: what the driver would say, and where on the page a thing is shown.
    const std::string& Command(std::string_view line) {
        answer_ = Answer(Words(line));
        return answer_;
    }

  private:
    std::string Answer(const std::vector<std::string>& words) {
        engine::World& world = app_->world();
        if (words.empty()) return "error: no command";
        const std::string& what = words[0];
        if (what == "board" && words.size() == 1) {
            const auto board = driver::BoardJson();
            return board ? board->dump() : std::string("error: ") + driver::kNoBoard;
        }
        if (what == "buttons" && words.size() == 1) return driver::PressableButtons(world).dump();
        if (what == "state" && words.size() == 1) {
            json s = driver::StateJson(world, {});
            s["sandbox"] = {{"tally", sandbox_->host().Tally()},
                            {"presenter", sandbox_->host().presenter().State()}};
            return s.dump();
        }
        if (what == "frames" && words.size() == 1) return std::to_string(backend_.framesPainted());
        if (what == "app" && words.size() == 1) {
            engine::Application& a = world.application();
            const engine::ScreenSize screen = world.screen();
            return json{{"paused", a.isPaused},
                        {"reachability", engine::ToString(a.internetReachability())},
                        {"screen", {screen.width, screen.height}},
                        {"timeScale", backend_.timeScale()}}
                .dump();
        }
        if (what == "timing" && words.size() == 1)
            return json{{"painted", backend_.framesPainted()},
                        {"stepped", backend_.framesStepped()},
                        {"frameMs", backend_.FrameMilliseconds()},
                        {"heapBytes", emscripten_get_heap_size()},
                        {"heapUsedBytes", mallinfo().uordblks}}
                .dump();
        // What a press at a point of the page (CSS pixels) meets: the control whose own
        // rectangle is there, and the one the press reaches (a tile near it, through the gap
        // around it), each "" when none.
        if (what == "under" && words.size() == 3) {
            double x = 0, y = 0;
            try {
                x = std::stod(words[1]);
                y = std::stod(words[2]);
            } catch (const std::exception&) {
                return "error: usage: under X Y";
            }
            const engine::PressResult under = world.ControlUnder(backend_.FromPage(x, y));
            const engine::Component* own = under.hit ? engine::ControlAbove(under.hit) : nullptr;
            const engine::Component* reached =
                under.button ? static_cast<const engine::Component*>(under.button) : under.toggle;
            auto name = [](const engine::Component* c) {
                return c ? c->gameObject().name() : std::string();
            };
            return json{{"control", name(own)}, {"reached", name(reached)}}.dump();
        }
        if (what == "where" && (words.size() == 2 || words.size() == 3)) {
            const engine::GameObject* object = nullptr;
            if (words.size() == 3) {
                try {
                    object = driver::FindTile(std::stoi(words[1]), std::stoi(words[2]));
                } catch (const std::exception&) {
                    return "error: usage: where NAME | where ROW COL";
                }
            } else {
                object = world.Find(words[1]);
            }
            if (!object) return "error: nothing shown by that name";
            const engine::Vec2 at = backend_.ToPage(object->transform().WorldRect().Center());
            return json{{"x", at.x}, {"y", at.y}}.dump();
        }
        return "error: usage: board | state | buttons | app | frames | timing | where NAME | where "
               "ROW COL | under X Y";
    }

    // The page's own full-screen button shows on the home screen alone, where the corner it
    // sits in holds no control on any phone (the game screen's side panel and tiles reach every
    // corner), and not while a full-screen ad covers the game. A new build is offered at a safe
    // point alone.
    void FollowGame() {
        if (!app_) return;
        const bool ad = sandbox_->host().presenter().FullScreenShowing();
        const bool home = app_->world().activeScene() == "home";
        const bool safe = home && !ad && SafePoint();
        if (ad == adShown_ && home == onHome_ && safe == safePoint_) return;
        adShown_ = ad;
        onHome_ = home;
        safePoint_ = safe;
        flitter_page_game_state(ad ? 1 : 0, home ? 1 : 0, safe ? 1 : 0);
    }

    // Where the page may load again at once and the player loses nothing: the home screen's
    // panel with nothing over it or on its way (no transition, consent, hint screen or dialog),
    // and every value stored.
    bool SafePoint() const {
        const auto shown = [](const engine::Ref<engine::GameObject>& panel) {
            return panel && panel->activeInHierarchy();
        };
        const LoadingManager* loading = LoadingManager::instance;
        if (!loading || !shown(loading->Home_Panel) || shown(loading->Privacy_Screen) ||
            shown(loading->Hint_Panel) || shown(loading->Loading_Panel))
            return false;
        if (const engine::CanvasGroup* cover = loading->Back_Screen.get();
            cover && cover->gameObject().activeInHierarchy())
            return false;
        if (const DDOL_Manager* ddol = DDOL_Manager::Instance;
            ddol && (shown(ddol->Exit_Panel) || shown(ddol->Internet_Panel)))
            return false;
        return !app_->world().prefs().Unsaved();
    }

    engine::WebBackend backend_{PageOptions([this] { FollowGame(); })};
    std::shared_ptr<app::SandboxServices> sandbox_;
    std::unique_ptr<app::GameApp> app_;
    bool adShown_ = false;
    bool onHome_ = true;
    bool safePoint_ = false;
    std::string answer_;
};

// The page runs the game after main returns: the program lives as long as the page.
WebProgram& Program() {
    static WebProgram program;
    return program;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* flitter_page_command(const char* line) {
    return Program().Command(line ? line : "").c_str();
}

int main() {
    try {
        Program().Run();
    } catch (const std::exception& e) {
        engine::WebBackend::ShowFailure(e.what());
        return 1;
    }
    return 0;
}
