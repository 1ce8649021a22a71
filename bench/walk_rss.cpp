// flitter-walk: the desktop program walked as a first-time player walks it, for its peak
// resident memory: the loading screen with its start-up interstitial (closed after a second on
// screen), the privacy screen, the home panel, Play, the hint screen, then a 10 x 14 board for
// a few seconds. Prints the resident memory after each stage and the process's peak (VmHWM),
// in MiB. Run it under an X server (bench/peak_rss does, under xvfb-run).
//
//   flitter-walk [--size WxH] [--renderer NAME] [--mute] [--shipped]
//
// The ad document's address is a closed local port, unless --shipped: the shipped settings as
// they are, the document asked of its own address (on this machine's network, if any).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "Scripts/Prefs_Keys.h"
#include "app/desktop/Desktop.h"
#include "app/driver/GameView.h"
#include "bench/window_input.h"
#include "engine/Draw.h"
#include "engine/World.h"

namespace {

double StatusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(prefix))
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024;
    return 0;
}

class Walk {
  public:
    explicit Walk(const desktop::Options& options) : session_(options) {}

    // Frames on the real clock, as the program runs them, for this many seconds.
    void Run(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until && !session_.done()) session_.Frame();
    }
    // Frames until the control shows and a click on it lands; false after `seconds`.
    bool Press(const std::string& name, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until && !session_.done()) {
            if (Click(name)) {
                Run(0.3);  // the bounce, and what the press starts
                return true;
            }
            session_.Frame();
        }
        return false;
    }
    bool Shows(const std::string& name) { return Where(name).has_value(); }
    void Stage(const char* what) {
        const struct mallinfo2 heap = mallinfo2();
        std::printf(
            "%-20s %6.1f MiB resident (heap and stacks %.1f, files %.1f, shared %.1f; "
            "allocated %.1f), peak so far %.1f\n",
            what, StatusMiB("VmRSS"), StatusMiB("RssAnon"), StatusMiB("RssFile"),
            StatusMiB("RssShmem"), double(heap.uordblks + heap.hblkhd) / (1 << 20),
            StatusMiB("VmHWM"));
        std::fflush(stdout);
    }
    desktop::Session& session() { return session_; }

  private:
    using Clock = std::chrono::steady_clock;

    std::optional<engine::Vec2> Where(const std::string& name) {
        return bench::WhereShown(session_, name);
    }
    bool Click(const std::string& name) {
        auto p = Where(name);
        if (!p) return false;
        bench::ClickAt(session_, *p);
        return true;
    }

    desktop::Session session_;
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "flitter-walk: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::Options o;
    bool shipped = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mute") {
            o.window.audio = false;
        } else if (a == "--shipped") {
            shipped = true;
        } else if ((a == "--size" || a == "--renderer") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--renderer") {
                o.window.renderer = v;
            } else if (std::sscanf(v.c_str(), "%dx%d", &o.window.width, &o.window.height) != 2) {
                return Fail("--size wants WxH");
            }
        } else {
            return Fail("usage: flitter-walk [--size WxH] [--renderer NAME] [--mute] [--shipped]");
        }
    }
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("flitter-walk-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    // The ad document's address is a closed local port: the shipped default document, whose
    // start-up interstitial is on, without the network.
    if (!shipped) {
        std::ofstream settings(data / "settings.json");
        settings << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
        o.app.settingsFile = data / "settings.json";
    }
    o.app.dataFolder = data / "data";
    o.app.seed = 7;
    o.app.echoLog = false;
    int code = 0;
    {
        Walk walk(o);
        walk.Run(1.0);
        walk.Stage("loading");
        // The start-up interstitial: on screen for a second, then closed as a player would.
        bool ad = false;
        for (int i = 0; i < 200 && !ad; ++i) {
            walk.Run(0.05);
            ad = walk.Shows("Ad_Close");
        }
        if (ad) {
            walk.Run(1.0);
            walk.Stage("interstitial");
            walk.Press("Ad_Close", 2.0);
            walk.Run(0.5);
            walk.Stage("interstitial closed");
        } else {
            std::printf("no start-up interstitial showed\n");
        }
        if (!walk.Press("toggle", 15.0) || !walk.Press("Agree", 3.0))
            code = Fail("no privacy screen");
        for (int i = 0; code == 0 && i < 100 && !walk.Shows("PlayBtn"); ++i) walk.Run(0.05);
        if (code == 0) {
            walk.Run(0.5);
            walk.Stage("home");
        }
        // The first 10 x 14 band, stored once the first run's defaults are.
        if (code == 0) walk.session().world().prefs().SetInt(Prefs_Keys::Current_Level, 41);
        if (code == 0 && !walk.Press("PlayBtn", 5.0)) code = Fail("no Play button");
        if (code == 0) {
            walk.Stage("hint screen");
            if (!walk.Press("Back_btn", 5.0)) code = Fail("no hint screen");
        }
        if (code == 0) {
            for (int i = 0; i < 100 && !driver::BoardLaidOut(); ++i) walk.Run(0.05);
            auto board = driver::BoardJson();
            if (!board || (*board)["rows"] != 10 || (*board)["columns"] != 14)
                code = Fail("no 10 x 14 board");
        }
        if (code == 0) {
            walk.Run(3.0);
            walk.Stage("10 x 14 board");
        }
    }
    std::printf("peak %.1f MiB\n", StatusMiB("VmHWM"));
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return code;
}
