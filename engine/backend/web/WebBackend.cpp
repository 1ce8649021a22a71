/*
 * Runs the world's frames from browser callbacks and turns page events into engine input. Event
 * handlers queue input and pause changes in pending_ and call Wake, which starts the animation
 * frame loop; PollEvents hands the queue over and empties it. After each step Frame decides
 * whether the loop goes on, rests on a timer or stops because the game is hidden or ended. No
 * frame runs before Run has set the world.
 */
#include "engine/backend/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/Present.h"
#include "engine/World.h"
#include "engine/backend/web/CanvasSize.h"
#include "engine/backend/web/ScenePictures.h"

extern "C" {
int flitter_page_online();
int flitter_page_hidden();
int flitter_page_covered();
void flitter_page_watch(void* backend);
void flitter_page_open(const char* url);
void flitter_page_ended();
void flitter_page_failed(const char* message);
void flitter_page_first_frame();
void flitter_page_canvas_origin(const char* canvas, double* xy);

// The page's online, offline and resize events.
EMSCRIPTEN_KEEPALIVE void flitter_web_wake(void* backend) {
    static_cast<engine::WebBackend*>(backend)->Wake();
}

// The page's own screen over the game, put up or taken down.
EMSCRIPTEN_KEEPALIVE void flitter_web_cover(void* backend, int covered) {
    static_cast<engine::WebBackend*>(backend)->SetCovered(covered != 0);
}

// The page is idle: 1 when a picture was drawn ahead and more may follow.
EMSCRIPTEN_KEEPALIVE int flitter_web_draw_ahead(void* backend) {
    return static_cast<engine::WebBackend*>(backend)->DrawAhead() ? 1 : 0;
}
}

namespace engine {

namespace {

// Keys are matched by their meaning first, so a numpad 4 with NumLock off, reported as
// "ArrowLeft", gives Left, and with NumLock on it gives nothing. An empty result makes OnKey leave
// the key to the browser.
std::optional<KeyCode> KeyOf(const EmscriptenKeyboardEvent& e) {
    const std::string_view code = e.code, key = e.key;
    if (key == "Escape") return KeyCode::Escape;
    if (key == "Enter" || code == "NumpadEnter") return KeyCode::Return;
    if (key == " " || code == "Space") return KeyCode::Space;
    if (key == "Tab") return KeyCode::Tab;
    if (key == "ArrowLeft") return KeyCode::Left;
    if (key == "ArrowRight") return KeyCode::Right;
    if (key == "ArrowUp") return KeyCode::Up;
    if (key == "ArrowDown") return KeyCode::Down;
    return std::nullopt;
}

}  // namespace

WebBackend::WebBackend(WebOptions options) : options_(std::move(options)) {
    // Values below 1, and NaN, which fails the comparison, become 1; larger ones stop at 16. So
    // 0.5 gives 1 and 20 gives 16.
    options_.timeScale = options_.timeScale >= 1 ? std::min(options_.timeScale, 16.0) : 1.0;
    present_.afterFrame = [this](World& world, const DrawList& shown, bool painted) {
        AfterPaint(world, shown, painted);
    };
    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, true, &OnTouch);
    emscripten_set_mousedown_callback(canvas, this, true, &OnMouse);
    // Keys are heard on the window, so they arrive even when the canvas does not have the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnKey);
    emscripten_set_visibilitychange_callback(this, true, &OnVisibility);
    flitter_page_watch(this);
    // The events report changes only, so the state at the start has to be asked for.
    pageHidden_ = flitter_page_hidden() != 0;
    covered_ = flitter_page_covered() != 0;
    hidden_ = pageHidden_ || covered_;
    // A page that starts hidden or covered has its pause ready for the first PollEvents.
    if (hidden_) pending_.pauseChanges.push_back(true);
    UpdateScreenSize();
}

WebBackend::~WebBackend() {
    const char* canvas = options_.canvas.c_str();
    // A null callback removes a handler. The handlers and the rest timer hold this object's
    // address, so they must not outlive it.
    emscripten_set_touchstart_callback(canvas, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, true, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
    if (restTimer_) emscripten_clear_timeout(restTimer_);
}

void WebBackend::UpdateScreenSize() {
    double w = 0, h = 0;
    // A canvas without a layout keeps the last good size, so cssWidth_ and cssHeight_, which start
    // at 1, never become zero divisors in Press and FromPage.
    if (emscripten_get_element_css_size(options_.canvas.c_str(), &w, &h) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        w < 1 || h < 1)
        return;
    const double ratio =
        std::clamp(emscripten_get_device_pixel_ratio(), 1.0, options_.maxPixelRatio);
    cssWidth_ = w;
    cssHeight_ = h;
    const ScreenSize size = CanvasPixelsFor(w, h, ratio);
    // Only a change in device pixels asks for a repaint; the CSS size above is updated either way,
    // since presses are scaled by it.
    if (size.width != screen_.width || size.height != screen_.height) {
        screen_ = size;
        present_.Invalidate();
    }
}

double WebBackend::NextFrameSeconds() {
    return timer_.Next() * options_.timeScale;
}

void WebBackend::PollEvents(PlatformEvents& out) {
    // The size is read again at each poll, so a resize event needs to do no more than wake the
    // loop.
    UpdateScreenSize();
    // Remembered past this call, because pending_ is emptied here and AfterPaint needs to know
    // later whether input came.
    input_ = input_ || !pending_.input.empty();
    out.input.insert(out.input.end(), pending_.input.begin(), pending_.input.end());
    out.pauseChanges.insert(out.pauseChanges.end(), pending_.pauseChanges.begin(),
                            pending_.pauseChanges.end());
    out.quitRequested = out.quitRequested || pending_.quitRequested;
    pending_ = {};
}

Reachability WebBackend::NetworkReachability() {
    // A browser tells online from offline, not a carrier network from a local one.
    return flitter_page_online() ? Reachability::ReachableViaLocalAreaNetwork
                                 : Reachability::NotReachable;
}

void WebBackend::OpenUrl(const std::string& url) {
    flitter_page_open(url.c_str());
}

void WebBackend::Quit() {
    // A page cannot close its tab: the game stops and the page says so.
    if (ended_) return;
    // Set before anything else: Frame and Wake check it to stop the loop, and a second Quit
    // returns early.
    ended_ = true;
    audio_.SetPaused(true);
    flitter_page_ended();
}

std::vector<double> WebBackend::FrameMilliseconds() const {
    std::vector<double> out;
    const std::uint64_t painted = present_.framesPainted();
    // The ring holds 240 times. After 250 painted frames n is 240 and i runs from 10 to 249,
    // reading slots 10 to 239 and then 0 to 9, which is oldest first.
    const std::uint64_t n = std::min<std::uint64_t>(painted, frameMs_.size());
    for (std::uint64_t i = painted - n; i < painted; ++i)
        out.push_back(frameMs_[i % frameMs_.size()]);
    return out;
}

void WebBackend::ShowFailure(const std::string& message) {
    flitter_page_failed(message.c_str());
}

void WebBackend::AfterPaint(World& world, const DrawList& shown, bool painted) {
    // The count stays at 1 through unpainted frames that follow the first painted one, so
    // `painted` is needed to report it once.
    if (painted && present_.framesPainted() == 1) flitter_page_first_frame();
    access_.Update(world, shown, painted, std::exchange(input_, false));
}

// Screen y grows upwards and page y downwards, hence the height minus y. With a canvas at (10,
// 20), 400x300 in CSS and 800x600 in device pixels, the point (200, 450) becomes (110, 95);
// FromPage turns that back into (200, 450). The max guards against a screen size that is still
// zero.
Vec2 WebBackend::ToPage(Vec2 p) const {
    double origin[2] = {0, 0};
    flitter_page_canvas_origin(options_.canvas.c_str(), origin);
    return {float(origin[0] + double(p.x) * cssWidth_ / double(std::max(1, screen_.width))),
            float(origin[1] +
                  double(screen_.height - p.y) * cssHeight_ / double(std::max(1, screen_.height)))};
}

Vec2 WebBackend::FromPage(double cssX, double cssY) const {
    double origin[2] = {0, 0};
    flitter_page_canvas_origin(options_.canvas.c_str(), origin);
    const double x = cssX - origin[0], y = cssY - origin[1];
    return {float(x * double(screen_.width) / cssWidth_),
            float(double(screen_.height) - y * double(screen_.height) / cssHeight_)};
}

// Takes a point relative to the canvas, as the events' targetX and targetY are, so no canvas
// origin is subtracted here, unlike in FromPage.
void WebBackend::Press(double cssX, double cssY) {
    const float x = float(cssX * double(screen_.width) / cssWidth_);
    const float y = float(double(screen_.height) - cssY * double(screen_.height) / cssHeight_);
    pending_.input.push_back(InputEvent::Press({x, y}));
    Wake();
}

EM_BOOL WebBackend::OnTouch(int, const EmscriptenTouchEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    // The event lists every finger on the screen. Without the isChanged test, a finger held down
    // would press again whenever another one lands.
    for (int i = 0; i < e->numTouches; ++i)
        if (e->touches[i].isChanged) backend->Press(e->touches[i].targetX, e->touches[i].targetY);
    // Taken: no scrolling, no zoom, and no mouse press made up from the touch.
    return EM_TRUE;
}

EM_BOOL WebBackend::OnMouse(int, const EmscriptenMouseEvent* e, void* self) {
    if (e->button == 0) static_cast<WebBackend*>(self)->Press(e->targetX, e->targetY);
    return EM_FALSE;  // the canvas still takes the keyboard's focus
}

EM_BOOL WebBackend::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    const std::optional<KeyCode> key = KeyOf(*e);
    // Combinations with Ctrl, Alt or Meta stay with the browser as its shortcuts; Shift is passed
    // on with the key.
    if (!key || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    backend->pending_.input.push_back(
        InputEvent::Key(*key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->shiftKey != 0, e->repeat != 0));
    backend->Wake();
    return EM_TRUE;  // Tab does not move the page's focus, Space does not scroll
}

EM_BOOL WebBackend::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    backend->pageHidden_ = e->hidden != 0;
    backend->SetHidden(backend->pageHidden_ || backend->covered_);
    return EM_FALSE;
}

// The two causes are kept apart, so taking the cover away while the tab is still hidden does not
// resume the game.
void WebBackend::SetCovered(bool covered) {
    covered_ = covered;
    SetHidden(pageHidden_ || covered_);
}

void WebBackend::SetHidden(bool hidden) {
    // Repeated reports of the same state stop here, so each real change queues one pause entry.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    pending_.pauseChanges.push_back(hidden);
    audio_.SetPaused(hidden);
    // The inFrame_ test keeps Frame from being entered again when the page is covered from inside
    // a frame.
    if (hidden) {
        // The browser holds back animation frames now: the app hears of its pause at once.
        if (world_ && !inFrame_ && !ended_) Frame();
        return;
    }
    present_.Invalidate();
    Wake();
}

bool WebBackend::Frame() {
    inFrame_ = true;
    const double started = emscripten_performance_now();
    const std::uint64_t paintedBefore = present_.framesPainted();
    const FrameOutcome outcome = RunFrame(*world_);
    if (outcome.quit) Quit();
    if (options_.afterFrame) options_.afterFrame();
    const std::optional<double> due = outcome.idleSeconds;
    ++framesStepped_;
    const std::uint64_t painted = present_.framesPainted();
    // Steps that painted nothing are not timed. The count has already gone up, so the first
    // painted frame goes to slot 0. The time includes options_.afterFrame.
    if (painted != paintedBefore)
        frameMs_[(painted - 1) % frameMs_.size()] = emscripten_performance_now() - started;
    inFrame_ = false;
    // No timer is set while hidden; SetHidden wakes the loop when the game is shown again.
    if (ended_ || hidden_) return false;
    const RestPlan plan = present_.RestAfter(due);
    if (plan.everyFrame) return true;
    Rest(plan.seconds);
    return false;
}

void WebBackend::Rest(std::optional<double> due) {
    if (restTimer_) {
        emscripten_clear_timeout(restTimer_);
        restTimer_ = 0;
    }
    // Nothing waits on time: input, the page's events or a callback handed to the loop wake it.
    if (!due) return;
    // `due` is in game seconds and the timer runs in real ones: 2 s at a timeScale of 4 waits 0.5
    // s, a timeout of 500 ms, with a step of up to 0.55 s allowed. A wait already past becomes 0.
    const double wait = std::max(0.0, *due) / options_.timeScale;
    // The step after a rest covers the rest, so game time reaches the wait it slept for.
    timer_.AllowLongerStep(wait + 0.05);
    restTimer_ = emscripten_set_timeout(&OnRestOver, wait * 1000.0, this);
}

void WebBackend::OnRestOver(void* self) {
    // A look in while nothing moves runs the frame here: asking the browser for an animation
    // frame would cost it a frame of its own, painted or not.
    auto* backend = static_cast<WebBackend*>(self);
    backend->restTimer_ = 0;
    // A frame run from this timer may call Wake, which starts the loop before Rest sets the next
    // timer. When that timer fires, the loop already runs the frames.
    if (backend->looping_ || backend->ended_ || backend->hidden_) return;
    if (backend->Frame()) backend->Wake();
}

void WebBackend::Wake() {
    if (restTimer_) {
        emscripten_clear_timeout(restTimer_);
        restTimer_ = 0;
    }
    // Input that arrives while hidden or before Run stays in pending_ for a later poll.
    if (looping_ || !world_ || ended_ || hidden_) return;
    // Marked before the request, so further calls do not start a second loop that would step the
    // world twice per refresh.
    looping_ = true;
    emscripten_request_animation_frame_loop(&OnAnimationFrame, this);
}

EM_BOOL WebBackend::OnAnimationFrame(double, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    if (backend->Frame()) return EM_TRUE;
    // Returning false ends the browser's loop, so the flag has to drop for the next Wake to start
    // a new one.
    backend->looping_ = false;
    return EM_FALSE;
}

bool WebBackend::DrawAhead() {
    if (!world_ || ended_ || hidden_ || inFrame_) return false;
    return painter_.DrawAhead(ScenePictures(*world_));
}

void WebBackend::Run(World& world) {
    // Only the address is kept, so the world must outlive the frames. It is set first because Wake
    // does nothing without it.
    world_ = &world;
    Wake();
}

}  // namespace engine
