// A monkey for the desktop window: it plays its way past the loading and privacy screens and
// the first "How to play" like a player, then does random things a player can do to a window -
// clicks on what the frame shows (buttons, tiles, panels), clicks anywhere, keys, waits, window
// sizes down to a pixel, minimising and focus changes - and counts where each action landed.
//
//   flitter-window-monkey [--seed N] [--actions N] [--size WxH] [--video DRIVER] [--data DIR]
//
// The window is hidden on SDL's dummy video driver unless --video names another (x11 under
// Xvfb). It exits 0 when every action ran, 1 when the game stopped before (it quit), 2 for a
// bad option; a crash is the fault it looks for.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/desktop/Desktop.h"
#include "app/driver/GameView.h"
#include "engine/Draw.h"
#include "engine/World.h"

namespace {

namespace fs = std::filesystem;

struct MonkeyOptions {
    unsigned seed = 1;
    int actions = 2000;
    int width = 1280, height = 720;
    std::string video = "dummy";
    fs::path data;
};

std::optional<MonkeyOptions> Parse(int argc, char** argv) {
    MonkeyOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return std::nullopt;
        if (a == "--seed")
            o.seed = unsigned(std::strtoul(v, nullptr, 10));
        else if (a == "--actions")
            o.actions = std::atoi(v);
        else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1)
                return std::nullopt;
        } else if (a == "--video")
            o.video = v;
        else if (a == "--data")
            o.data = v;
        else
            return std::nullopt;
        ++i;
    }
    if (o.actions < 0) return std::nullopt;
    return o;
}

class Monkey {
  public:
    explicit Monkey(const MonkeyOptions& o) : rng_(o.seed) {
        setenv("SDL_VIDEODRIVER", o.video.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        desktop::Options d;
        d.window.width = o.width;
        d.window.height = o.height;
        d.window.renderer = "software";
        d.window.hidden = o.video == "dummy";
        d.window.vsync = false;
        d.window.frameCap = 0;
        d.window.fixedStep = 1.0 / 60;
        d.window.openUrls = false;
        d.window.audio = false;
        d.app.dataFolder = o.data;
        d.app.seed = o.seed;
        d.app.echoLog = false;
        session_ = std::make_unique<desktop::Session>(d);
    }

    engine::World& world() { return session_->world(); }
    engine::SdlBackend& backend() { return session_->backend(); }
    bool done() const { return session_->done(); }

    void Frames(int n) {
        for (int i = 0; i < n && !done(); ++i) session_->Frame();
    }

    // What the window shows, as the world stands: the painted frame's list can name objects a
    // scene load destroyed after it was painted.
    const engine::DrawList& Frame() {
        engine::BuildDrawList(world(), frame_, {.commands = false});
        return frame_;
    }

    // The drawn control of that name a click in its middle reaches, if any.
    const engine::DrawnControl* Shown(const std::string& name) {
        const engine::DrawList& frame = Frame();
        for (const engine::DrawnControl& c : frame.controls)
            if (c.drawn && c.object->name() == name &&
                engine::ControlAbove(frame.TopmostAt(c.quad.Center())) == c.control &&
                driver::ControlPressable(*c.control))
                return &c;
        return nullptr;
    }
    bool ClickNamed(const std::string& name) {
        const engine::DrawnControl* c = Shown(name);
        if (!c) return false;
        Click(c->quad.Center());
        return true;
    }

    // A left click at a screen point (origin lower left), as SDL delivers one from the mouse.
    void Click(engine::Vec2 p) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(backend().window(), &ww, &wh);
        const engine::ScreenSize s = backend().Screen();
        const float sx = s.width > 0 ? float(ww) / float(s.width) : 1;
        const float sy = s.height > 0 ? float(wh) / float(s.height) : 1;
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(backend().window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = int(p.x * sx);
            e.button.y = int((float(s.height) - p.y) * sy);
            SDL_PushEvent(&e);
        }
        Frames(1);
    }
    void Key(SDL_Keycode key) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = SDL_GetWindowID(backend().window());
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            SDL_PushEvent(&e);
        }
        Frames(1);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(backend().window());
        e.window.event = what;
        SDL_PushEvent(&e);
        Frames(1);
    }

    // Through the loading screen, the privacy screen (tick, Agree), Play and the first "How to
    // play", closing any sandbox ad on the way, as a player would. False when it never got in.
    bool GetIn() {
        for (int i = 0; i < 6000 && !done(); ++i) {
            if (world().activeScene() == "main" && !Shown("Back_btn")) return true;
            for (const char* name : {"Ad_Close", "toggle", "Agree", "PlayBtn", "Back_btn"}) {
                if (std::string(name) == "toggle") {
                    const nlohmann::json s = driver::StateJson(world(), std::vector<std::string>{});
                    const auto& lm = s["LoadingManager"];
                    if (lm.is_object() && lm["toggle"] == true) continue;
                }
                if (ClickNamed(name)) {
                    Frames(12);  // a button acts after its bounce
                    break;
                }
            }
            Frames(6);
        }
        return world().activeScene() == "main";
    }

    // Where an action lands: the scene and its panels on show.
    std::string Where() {
        const nlohmann::json s = driver::StateJson(world(), std::vector<std::string>{});
        std::string where = world().activeScene();
        if (s["panels"].is_array())
            for (const auto& p : s["panels"]) where += "/" + p.get<std::string>();
        if (world().application().isPaused) where += " (paused)";
        return where;
    }

    void Act() {
        const std::string where = Where();
        const int roll = Pick(100);
        std::string kind;
        if (roll < 45) {
            kind = "click a shown control";
            ClickShownControl();
        } else if (roll < 60) {
            kind = "click anywhere";
            const engine::ScreenSize s = backend().Screen();
            Click({float(Pick(std::max(s.width, 1))), float(Pick(std::max(s.height, 1)))});
        } else if (roll < 72) {
            kind = "key";
            static constexpr SDL_Keycode kKeys[] = {SDLK_LEFT,   SDLK_RIGHT, SDLK_UP,  SDLK_DOWN,
                                                    SDLK_RETURN, SDLK_SPACE, SDLK_TAB, SDLK_ESCAPE};
            Key(kKeys[Pick(8)]);
        } else if (roll < 84) {
            kind = "wait";
            Frames(1 + Pick(240));
        } else if (roll < 92) {
            kind = "window size";
            // Tiny sizes as often as ordinary ones: a window shrunk to a few pixels and grown.
            const bool tiny = Pick(2) == 0;
            const int w = tiny ? 1 + Pick(8) : 200 + Pick(1800);
            const int h = tiny && Pick(2) ? 1 + Pick(8) : 150 + Pick(1200);
            SDL_SetWindowSize(backend().window(), w, h);
            Frames(1 + Pick(3));
        } else {
            kind = "focus or minimise";
            static constexpr Uint8 kEvents[] = {
                SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                SDL_WINDOWEVENT_RESTORED};
            const int event = Pick(4);
            WindowEvent(kEvents[event]);
            // Most pauses end soon, as a player comes back to the window.
            if (event % 2 == 0 && Pick(4) != 0) {
                Frames(1 + Pick(30));
                WindowEvent(kEvents[event + 1]);
            }
        }
        ++byKind_[kind];
        ++byPlace_[where];
        Frames(1 + Pick(4));
        // A game over or a won level goes on to the next, as a player would.
        if (world().activeScene() != "main" && Pick(4) == 0) ClickNamed("PlayBtn");
    }

    void Report(std::ostream& out, int done, unsigned seed) {
        out << "seed " << seed << ": " << done << " actions, " << world().time().frameCount
            << " frames, " << backend().framesPainted() << " painted\n  by kind:\n";
        for (const auto& [kind, n] : byKind_) out << "    " << n << "  " << kind << "\n";
        out << "  where they landed:\n";
        std::vector<std::pair<int, std::string>> places;
        for (const auto& [place, n] : byPlace_) places.emplace_back(n, place);
        std::sort(places.rbegin(), places.rend());
        for (const auto& [n, place] : places) out << "    " << n << "  " << place << "\n";
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // The quit panel's buttons end the game: the monkey leaves them to the player.
    static bool OnExitPanel(const engine::GameObject& object) {
        for (const engine::GameObject* o = &object; o;
             o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
            if (o->name() == "Exit_Panel") return true;
        return false;
    }

    void ClickShownControl() {
        const engine::DrawList& frame = Frame();
        std::vector<const engine::DrawnControl*> shown;
        for (const engine::DrawnControl& c : frame.controls)
            if (c.drawn && engine::ControlAbove(frame.TopmostAt(c.quad.Center())) == c.control &&
                !OnExitPanel(*c.object))
                shown.push_back(&c);
        if (shown.empty()) return Frames(1);
        // A point inside it, not always the middle.
        const engine::Rect r = shown[std::size_t(Pick(int(shown.size())))]->quad.Bounds();
        const float fx = float(Pick(1000)) / 1000.0f, fy = float(Pick(1000)) / 1000.0f;
        Click({r.min.x + (r.max.x - r.min.x) * fx, r.min.y + (r.max.y - r.min.y) * fy});
    }

    std::mt19937 rng_;
    std::unique_ptr<desktop::Session> session_;
    engine::DrawList frame_;
    std::map<std::string, int> byKind_, byPlace_;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<MonkeyOptions> options = Parse(argc, argv);
    if (!options) {
        std::cerr << "usage: flitter-window-monkey [--seed N] [--actions N] [--size WxH] "
                     "[--video DRIVER] [--data DIR]\n";
        return 2;
    }
    const bool ownFolder = options->data.empty();
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "flitter-monkey-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        options->data = pattern;
    }
    int status = 0;
    {
        Monkey monkey(*options);
        if (!monkey.GetIn()) {
            std::cerr << "flitter-window-monkey: never reached the game screen\n";
            status = 1;
        }
        int done = 0;
        for (; done < options->actions && !monkey.done(); ++done) monkey.Act();
        if (done < options->actions) status = 1;
        monkey.Report(std::cout, done, options->seed);
    }
    if (ownFolder) {
        std::error_code ec;
        fs::remove_all(options->data, ec);
    }
    return status;
}
