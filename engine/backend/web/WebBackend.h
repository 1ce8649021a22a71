#pragma once
// The web back end over emscripten's HTML5 APIs: a canvas sized for the device's pixel ratio,
// frames from the browser's animation frames (resting while nothing moves), touch and mouse
// presses and the desktop's keys as engine input, the page hidden or shown as app pause and
// resume, a Canvas 2D painter of the draw list, WebAudio, window.open for addresses and
// navigator.onLine for reachability.
#include <emscripten/html5.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/FrameLoop.h"
#include "engine/Painter.h"
#include "engine/Present.h"
#include "engine/backend/Backend.h"
#include "engine/backend/FrameTimer.h"
#include "engine/backend/web/CanvasPainter.h"
#include "engine/backend/web/WebAccess.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/WebCanvas.h"

namespace engine {

struct WebOptions {
    std::string canvas = "#screen";  // the page's canvas, as a CSS selector
    // Device pixels per CSS pixel at most: a phone's 3 costs memory and painting time that
    // the eye no longer sees past 2.
    double maxPixelRatio = 2;
    Color background{0.06f, 0.06f, 0.09f, 1};
    // Game seconds per real second, from 1 to 16: tests run the page faster. Never slower,
    // which would hand a player more time on the clock.
    double timeScale = 1;
    // Runs after each of the world's frames: the page's own things that follow the game.
    std::function<void()> afterFrame;
};

class WebBackend : public Backend {
  public:
    explicit WebBackend(WebOptions options = {});
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;
    ~WebBackend() override;

    double NextFrameSeconds() override;
    double timeScale() const { return options_.timeScale; }
    void PollEvents(PlatformEvents& out) override;
    ScreenSize Screen() const override { return screen_; }
    AudioOutput& Audio() override { return audio_; }
    Reachability NetworkReachability() override;
    // The app's files besides the preference store (which the browser's storage keeps): its
    // log and records, in the page's memory for the page's life.
    std::filesystem::path DataFolder() const override { return "/data"; }
    void OpenUrl(const std::string& url) override;
    void Quit() override;
    Present* present() override { return &present_; }

    // The page's driver of frames: from now on the world's frames (engine::RunFrame) run on
    // the browser's animation frames, and this returns (the page keeps calling them). While
    // nothing moves it rests until the next due wait, an input, the page's events or a
    // callback, or the page coming back; a quit ends the frames.
    void Run(World& world);

    // A screen point (origin lower left) as a point of the page's viewport, in CSS pixels.
    Vec2 ToPage(Vec2 screen) const;
    // A point of the page's viewport, in CSS pixels, as a screen point: where a press there lands.
    Vec2 FromPage(double cssX, double cssY) const;

    std::uint64_t framesPainted() const { return present_.framesPainted(); }
    // How long the last painted frames took (the world's step with its painting), in
    // milliseconds, oldest first: for the page's benchmark.
    std::vector<double> FrameMilliseconds() const;
    std::uint64_t framesStepped() const { return framesStepped_; }
    bool painted() const { return present_.painted(); }
    // Tells the player on the page that the game could not start or stopped.
    static void ShowFailure(const std::string& message);

    // Wakes a resting loop at once: a callback handed to the loop, and the page's online,
    // offline and resize events.
    void Wake() override;
    // A screen of the page's own over the game (or taken away): the app is paused meanwhile,
    // as while the page is hidden.
    void SetCovered(bool covered);

    // While the page is idle: one picture the scene may show but has not (a hidden panel's)
    // drawn now, so the frame that shows it does not wait for it. False when none is left.
    bool DrawAhead();

  private:
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL OnAnimationFrame(double time, void* self);
    static void OnRestOver(void* self);

    void Press(double cssX, double cssY);
    void UpdateScreenSize();
    void SetHidden(bool hidden);
    // One frame now; whether the loop should go on every animation frame.
    bool Frame();
    void Rest(std::optional<double> due);
    // What follows each frame's paint: the first frame's mark, the hidden document.
    void AfterPaint(World& world, const DrawList& shown, bool painted);

    // The page's canvas as the frame driver paints it.
    class CanvasScreen final : public Painter {
      public:
        explicit CanvasScreen(CanvasPainter& painter) : painter_(painter) {}
        void Paint(const DrawList& list, const Damage& damage, Color background) override {
            painter_.Paint(list, damage, background);
        }

      private:
        CanvasPainter& painter_;
    };

    WebOptions options_;
    WebCanvas canvas_;
    CanvasPainter painter_{canvas_};
    CanvasScreen screenPainter_{painter_};
    Present present_{screenPainter_, options_.background};
    WebAudio audio_;
    ScreenSize screen_{0, 0};
    double cssWidth_ = 1, cssHeight_ = 1;
    PlatformEvents pending_;
    bool hidden_ = false;      // paused: the page hidden or covered
    bool pageHidden_ = false;  // the browser's visibility
    bool covered_ = false;     // the page's own screen over the game
    bool ended_ = false;
    bool inFrame_ = false;
    World* world_ = nullptr;  // whose frames run, once Run is called
    bool looping_ = false;    // on animation frames
    long restTimer_ = 0;      // resting until this timeout, when non-zero
    std::vector<double> frameMs_ = std::vector<double>(240, 0.0);  // a ring of painted frames'
    bool input_ = false;  // input came since the hidden document was last updated
    WebAccess access_{[this](std::vector<InputEvent> input) {
        pending_.input.insert(pending_.input.end(), input.begin(), input.end());
        Wake();
    }};
    std::uint64_t framesStepped_ = 0;
    FrameTimer timer_;
};

}  // namespace engine
