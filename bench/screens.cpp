// flitter-screens DIR [--size WxH]: every screen as the window paints it, one PNG each in DIR:
// loading, the start-up interstitial, the privacy screen unticked and ticked, home, the hint
// screen, a 10 x 14 board and each of its panels (pause, settings, level complete, game over,
// the two ad offers, the ad loader, exit, no connection). The program's own session on the
// software renderer in a hidden window (SDL's dummy video driver), a fixed seed, the shipped ad
// document without the network; each screen is saved once it has settled. Two builds' folders
// compare pixel by pixel (bench/compare_screens).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "app/desktop/Desktop.h"
#include "app/driver/GameView.h"
#include "bench/window_input.h"
#include "engine/Draw.h"
#include "engine/World.h"

namespace {

class Screens {
  public:
    Screens(const desktop::Options& options, std::filesystem::path dir)
        : session_(options), dir_(std::move(dir)) {}

    engine::World& world() { return session_.world(); }
    // Frames for this many seconds of the clock that runs while the game is held (an ad on
    // screen holds it).
    void Run(double seconds) {
        const double until = world().time().unscaledTime + seconds;
        for (int guard = 0; world().time().unscaledTime < until && guard < 100000; ++guard)
            session_.Frame();
    }

    void Save(const std::string& what) {
        session_.backend().RequestScreenshot(dir_ / (what + ".png"));
        session_.Frame();
        std::printf("%s\n", (dir_ / (what + ".png")).c_str());
    }
    bool Shows(const std::string& name) { return Where(name).has_value(); }
    // Frames until the control shows, then a click where the frame shows it.
    bool Press(const std::string& name, double seconds) {
        for (double waited = 0; waited < seconds; waited += 0.05) {
            if (auto p = Where(name)) {
                Click(*p);
                Run(0.3);  // the bounce, and what the press starts
                return true;
            }
            Run(0.05);
        }
        return false;
    }
    // A panel faded in as the game shows it, saved, and hidden again.
    void Popup(const engine::Ref<engine::GameObject>& panel, const std::string& what) {
        DDOL_Manager* ddol = DDOL_Manager::Instance;
        if (!panel || !ddol) return;
        ddol->StartCoroutine(ddol->Fade_In_Pop_Up(panel));
        Run(1.5);
        Save(what);
        panel->SetActive(false);
        Run(0.1);
    }
    void Shown(engine::GameObject* object, const std::string& what) {
        if (!object) return;
        object->SetActive(true);
        Run(0.3);
        Save(what);
        object->SetActive(false);
        Run(0.1);
    }

  private:
    std::optional<engine::Vec2> Where(const std::string& name) {
        return bench::WhereShown(session_, name);
    }
    void Click(engine::Vec2 p) { bench::ClickAt(session_, p); }

    desktop::Session session_;
    std::filesystem::path dir_;
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "flitter-screens: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::Options o;
    std::filesystem::path dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &o.window.width, &o.window.height) != 2)
                return Fail("--size wants WxH");
        } else if (dir.empty() && !a.starts_with("-")) {
            dir = a;
        } else {
            return Fail("usage: flitter-screens DIR [--size WxH]");
        }
    }
    if (dir.empty()) return Fail("usage: flitter-screens DIR [--size WxH]");
    std::filesystem::create_directories(dir);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("flitter-screens-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    {
        // The shipped ad document's address is a closed local port: its defaults, no network.
        std::ofstream settings(data / "settings.json");
        settings << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
    }
    o.window.renderer = "software";
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.audio = false;
    o.app.dataFolder = data / "data";
    o.app.settingsFile = data / "settings.json";
    o.app.seed = 7;
    o.app.echoLog = false;
    int code = 0;
    {
        Screens s(o, dir);
        s.Run(0.5);
        s.Save("loading");
        bool ad = false;
        for (int i = 0; i < 200 && !ad; ++i) {
            s.Run(0.05);
            ad = s.Shows("Ad_Close");
        }
        if (ad) {
            s.Run(1.0);
            s.Save("interstitial");
            s.Press("Ad_Close", 2.0);
        } else {
            std::printf("no start-up interstitial showed\n");
        }
        for (int i = 0; i < 300 && !s.Shows("toggle"); ++i) s.Run(0.05);
        s.Run(1.0);
        s.Save("privacy");
        if (!s.Press("toggle", 3.0)) code = Fail("no privacy screen");
        s.Run(0.5);
        s.Save("privacy-ticked");
        if (code == 0 && !s.Press("Agree", 3.0)) code = Fail("no Agree button");
        for (int i = 0; code == 0 && i < 100 && !s.Shows("PlayBtn"); ++i) s.Run(0.05);
        if (code == 0) {
            s.Run(2.0);
            s.Save("home");
        }
        if (code == 0) s.world().prefs().SetInt(Prefs_Keys::Current_Level, 41);
        if (code == 0 && !s.Press("PlayBtn", 5.0)) code = Fail("no Play button");
        if (code == 0) {
            s.Run(3.0);
            s.Save("how-to");
            if (!s.Press("Back_btn", 5.0)) code = Fail("no hint screen");
        }
        if (code == 0) {
            for (int i = 0; i < 100 && !driver::BoardLaidOut(); ++i) s.Run(0.05);
            auto board = driver::BoardJson();
            if (!board || (*board)["rows"] != 10 || (*board)["columns"] != 14)
                code = Fail("no 10 x 14 board");
        }
        if (code == 0) {
            s.Run(2.0);
            s.Save("board");
            GameController* c = GameController::instance;
            if (GamePlay* g = GamePlay::Inst) g->Set_Text_Cmplt(1);
            if (c)
                for (const Game_Popup& popup : Game_Popups)
                    s.Popup(c->*popup.panel, std::string(popup.label));
            s.Shown(s.world().FindIncludingInactive("Loader"), "ad-loader");
            if (DDOL_Manager* ddol = DDOL_Manager::Instance) {
                s.Popup(ddol->Exit_Panel, "exit");
                s.Shown(ddol->Internet_Panel.get(), "no-connection");
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return code;
}
