#pragma once
// The desktop program's session on a real SDL2 back end: on the dummy video driver with the
// software renderer by default (deterministic, sanitizer-clean), or in a real window when
// FLITTER_TEST_VIDEO names a driver (the Xvfb test sets x11). Input goes in as SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/Desktop.h"
#include "app/driver/BotRoutes.h"
#include "app/driver/GameView.h"
#include "engine/Draw.h"
#include "support/TempFolder.h"

namespace desktop_test {

inline std::string VideoDriver() {
    const char* v = std::getenv("FLITTER_TEST_VIDEO");
    return v && *v ? v : "dummy";
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // rows top first
    // The pixel at a screen point (origin lower left, as the engine counts).
    std::uint32_t At(engine::Vec2 p) const {
        int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
        int y = std::clamp(height - 1 - static_cast<int>(p.y), 0, height - 1);
        return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // The most common colour's share of the picture, and how many colours there are.
    std::pair<double, std::size_t> Spread() const {
        std::map<std::uint32_t, std::size_t> counts;
        for (std::uint32_t p : argb) ++counts[p & 0xffffff];
        std::size_t most = 0;
        for (auto& [colour, n] : counts) most = std::max(most, n);
        return {argb.empty() ? 1.0 : double(most) / double(argb.size()), counts.size()};
    }
};

inline double Luma(std::uint32_t argb) {
    return 0.299 * double((argb >> 16) & 0xff) + 0.587 * double((argb >> 8) & 0xff) +
           0.114 * double(argb & 0xff);
}

class DesktopTest : public ::testing::Test {
  public:
    void Start(const std::string& scene = "home", std::optional<int> level = std::nullopt,
               int width = 1280, int height = 720) {
        setenv("SDL_VIDEODRIVER", VideoDriver().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_.emplace(std::string("desktop-test-") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        data_ = folder_->path();
        desktop::Options o;
        o.window.width = width;
        o.window.height = height;
        o.window.renderer = "software";
        o.window.hidden = VideoDriver() == "dummy";
        o.window.vsync = false;
        o.window.frameCap = 0;
        o.window.fixedStep = realClock_ ? 0 : kStep;
        o.window.openUrls = false;
        o.app.dataFolder = data_;
        // A closed local port: the ad layer takes its shipped document at once, with no name
        // look-up whose real time would decide what the first game seconds show.
        o.app.settings = app::Settings::Load();
        o.app.settings->adConfigUrl = "http://127.0.0.1:9/ads.json";
        o.app.seed = 11;
        o.app.echoLog = false;
        o.app.firstScene = scene;
        o.level = level;
        session = std::make_unique<desktop::Session>(o);
    }
    void TearDown() override {
        session.reset();
        folder_.reset();
    }

    engine::World& world() { return session->world(); }
    engine::SdlBackend& backend() { return session->backend(); }

    // Frames in a fixed game time: on the fixed step without rests between them.
    void Run(double seconds) { session->RunFor(seconds); }
    // The next Start steps the window's own clock, resting as the program does.
    void UseRealClock() { realClock_ = true; }
    static constexpr double kStep = 1.0 / 60;

    // What the window shows now: the next frame is painted whatever changed, and read back.
    Pixels Screenshot(const std::filesystem::path& file = {}) {
        backend().RequestScreenshot(file.empty() ? data_ / "shot.png" : file);
        session->Frame();
        Pixels p;
        p.width = backend().Screen().width;
        p.height = backend().Screen().height;
        p.argb = backend().ReadPixels();
        EXPECT_EQ(p.argb.size(), std::size_t(p.width) * std::size_t(p.height));
        return p;
    }

    // A left click at a screen point, as SDL delivers one from the mouse.
    void Click(engine::Vec2 p) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(backend().window(), &ww, &wh);
        const float sx = float(ww) / float(backend().Screen().width);
        const float sy = float(wh) / float(backend().Screen().height);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(backend().window());
            e.button.which = 0;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(p.x * sx);
            e.button.y = static_cast<int>((float(backend().Screen().height) - p.y) * sy);
            SDL_PushEvent(&e);
        }
    }
    void Key(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(backend().window());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
    void TapKey(SDL_Keycode key) {
        Key(key, true);
        Key(key, false);
        session->Frame();
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(backend().window());
        e.window.event = what;
        SDL_PushEvent(&e);
        session->Frame();
    }

    static engine::Vec2 CentreOf(const engine::GameObject& o) {
        return o.transform().WorldRect().Center();
    }

    // The board as pictures, and a pair of its tiles a route joins.
    static driver::PictureGrid Grid() {
        auto board = driver::BoardJson();
        EXPECT_TRUE(board.has_value()) << driver::kNoBoard;
        driver::PictureGrid grid;
        if (board)
            for (const auto& row : (*board)["tiles"]) {
                grid.emplace_back();
                for (const auto& cell : row) grid.back().push_back(cell.get<std::string>());
            }
        return grid;
    }

    // Moves the keyboard's frame onto a control with arrow keys chosen as a player would.
    bool SteerFocusTo(const engine::GameObject& target) {
        const engine::Vec2 want = CentreOf(target);
        for (int step = 0; step < 80; ++step) {
            engine::Component* now = world().focus().framed(backend().lastFrame());
            if (now && &now->gameObject() == &target) return true;
            if (!now) {
                TapKey(SDLK_RIGHT);  // the first key only shows the frame
                continue;
            }
            const engine::Vec2 at = CentreOf(now->gameObject());
            const engine::Vec2 d = want - at;
            const float halfWidth = target.transform().WorldRect().Size().x * 0.5f;
            if (std::abs(d.x) > halfWidth)
                TapKey(d.x > 0 ? SDLK_RIGHT : SDLK_LEFT);
            else
                TapKey(d.y > 0 ? SDLK_UP : SDLK_DOWN);
        }
        return false;
    }

    std::unique_ptr<desktop::Session> session;

  protected:
    std::filesystem::path data_;

  private:
    std::optional<testsupport::TempFolder> folder_;
    bool realClock_ = false;
};

}  // namespace desktop_test
