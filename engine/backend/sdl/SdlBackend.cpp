#include "engine/backend/sdl/SdlBackend.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/Damage.h"
#include "engine/Files.h"
#include "engine/Painter.h"
#include "engine/Present.h"
#include "engine/World.h"
#include "engine/backend/XdgDataFolder.h"
#include "engine/backend/native/LoadedLibrary.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlPainter.h"

namespace engine {

namespace {

// One frame by hand (SdlBackend::Frame) rests at most this long: its callers step for a span of
// real time (tests, benches, the monkey) and come back to look at the clock.
constexpr double kLongestFrameRest = 0.25;
// A timed rest is cut at this (SDL counts its wait in int milliseconds); waking early only runs
// a frame that finds nothing due yet.
constexpr double kLongestTimedRest = 3600;

class SilentAudio : public AudioOutput {
  public:
    void PlayOnce(const AudioClip&, float) override {}
    void StartLoop(const void*, const AudioClip&, float) override {}
    void SetLoopVolume(const void*, float) override {}
    void StopLoop(const void*) override {}
};

std::optional<KeyCode> KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back button
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return std::nullopt;
    }
}

std::filesystem::path NextScreenshotName() {
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "flitter-%03d.png", i);
        if (!std::filesystem::exists(name) || i >= 999) return name;
    }
}

}  // namespace

SdlBackend::SdlBackend(SdlOptions options) : options_(std::move(options)) {
    if (!options_.renderer.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.renderer.c_str());
    // The software renderer paints into the window's own surface; otherwise SDL would make that
    // surface through OpenGL and load the whole GL driver for it.
    if (options_.renderer == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Touches arrive as fingers; the mouse events SDL would make of them too are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw SdlError(std::string("cannot start SDL video: ") + SDL_GetError());
    if (TTF_Init() != 0) {
        SDL_Quit();
        throw SdlError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
    if (!window_) {
        std::string error = SDL_GetError();
        TTF_Quit();
        SDL_Quit();
        throw SdlError("cannot open a window: " + error);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    Uint32 rflags = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(window_);
        TTF_Quit();
        SDL_Quit();
        throw SdlError("cannot make a renderer: " + error);
    }
    painter_ = std::make_unique<SdlPainter>(renderer_, options_.fontPath);
    screenPainter_ = std::make_unique<WindowPainter>(*this);
    present_ = std::make_unique<Present>(*screenPainter_, kBackground);
    if (options_.audio) {
        auto audio = std::make_unique<SdlAudio>();
        sdlAudio_ = audio.get();
        audio_ = std::move(audio);
    } else {
        audio_ = std::make_unique<SilentAudio>();
    }
    UpdateScreenSize();
    networkWaker_ = std::make_unique<NetworkChangeWaker>([this] { Wake(); });
}

SdlBackend::~SdlBackend() {
    networkWaker_.reset();  // its thread pushes events: before SDL goes
    audio_.reset();
    present_.reset();
    screenPainter_.reset();
    painter_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    TTF_Quit();
    SDL_Quit();
}

AudioOutput& SdlBackend::Audio() {
    return *audio_;
}

bool SdlBackend::audioOpen() const {
    return sdlAudio_ && sdlAudio_->open();
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
}

double SdlBackend::NextFrameSeconds() {
    return options_.fixedStep > 0 ? options_.fixedStep : timer_.Next();
}

void SdlBackend::UpdateScreenSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
        if (w != screen_.width || h != screen_.height) present_->Invalidate();
        screen_ = {w, h};
    }
}

Vec2 SdlBackend::FromWindow(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = ww > 0 ? float(screen_.width) / float(ww) : 1;
    float sy = wh > 0 ? float(screen_.height) / float(wh) : 1;
    return {x * sx, float(screen_.height) - y * sy};
}

void SdlBackend::SetPaused(bool paused, PlatformEvents& out) {
    if (paused == paused_) return;
    paused_ = paused;
    out.pauseChanges.push_back(paused);
    if (sdlAudio_) sdlAudio_->SetPaused(paused);
}

void SdlBackend::PollEvents(PlatformEvents& out) {
    SDL_Event e;
    for (;;) {
        if (waited_) {
            e = *waited_;
            waited_.reset();
        } else if (!SDL_PollEvent(&e)) {
            break;
        }
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                out.quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED:
                        present_->Invalidate();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimized_ = false;
                        present_->Invalidate();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focusLost_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focusLost_ = false;
                        break;
                    default:
                        break;
                }
                SetPaused(minimized_ || focusLost_, out);
                break;
            case SDL_RENDER_TARGETS_RESET:  // the kept frame is lost
            case SDL_RENDER_DEVICE_RESET:
                present_->Invalidate();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                minimized_ = true;
                SetPaused(true, out);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                minimized_ = false;
                SetPaused(focusLost_, out);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    out.input.push_back(
                        InputEvent::Press(FromWindow(float(e.button.x), float(e.button.y))));
                break;
            case SDL_FINGERDOWN:
                out.input.push_back(InputEvent::Press({e.tfinger.x * float(screen_.width),
                                                       (1 - e.tfinger.y) * float(screen_.height)}));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (e.key.keysym.sym == SDLK_F12) {
                    if (down && !e.key.repeat) RequestScreenshot(NextScreenshotName());
                    break;
                }
                if (auto key = KeyOf(e.key.keysym.sym))
                    out.input.push_back(InputEvent::Key(
                        *key, down, (e.key.keysym.mod & KMOD_SHIFT) != 0, e.key.repeat != 0));
                break;
            }
            default:
                break;
        }
    }
    UpdateScreenSize();
}

Reachability SdlBackend::NetworkReachability() {
    return reachability_.Get();
}

std::filesystem::path SdlBackend::DataFolder() const {
    return XdgDataFolder();
}

void SdlBackend::OpenUrl(const std::string& url) {
    if (options_.openUrls && SDL_OpenURL(url.c_str()) != 0)
        std::fprintf(stderr, "flitter: cannot open %s: %s\n", url.c_str(), SDL_GetError());
}

void SdlBackend::Wake() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);  // safe from any thread
}

void SdlBackend::RequestScreenshot(std::filesystem::path file) {
    screenshotTo_ = std::move(file);
}

// The window as the frame driver paints it: the SDL painter, with a screenshot taken between a
// paint and its present when one was asked for.
class SdlBackend::WindowPainter final : public Painter {
  public:
    explicit WindowPainter(SdlBackend& backend) : backend_(backend) {}
    void Paint(const DrawList& list, const Damage& damage, Color background) override {
        backend_.painter_->Paint(list, damage, background);
    }
    void Present() override {
        backend_.SaveAskedScreenshot();
        backend_.painter_->Present();
    }
    bool wantsRepaint() const override {
        return backend_.painter_->wantsRepaint() || backend_.screenshotTo_.has_value();
    }
    std::vector<std::uint32_t> ReadPixels() const override { return backend_.ReadPixels(); }

  private:
    SdlBackend& backend_;
};

void SdlBackend::SaveAskedScreenshot() {
    if (!screenshotTo_) return;
    const std::string error = SavePng(*screenshotTo_);
    saved_ = error.empty() ? *screenshotTo_ : std::filesystem::path();
    if (!error.empty())
        std::fprintf(stderr, "flitter: cannot save the screenshot %s: %s\n", screenshotTo_->c_str(),
                     error.c_str());
    screenshotTo_.reset();
}

std::vector<std::uint32_t> SdlBackend::ReadPixels() const {
    std::vector<std::uint32_t> pixels = painter_->ReadPixels();
    // Nothing painted yet at this size: nothing to read.
    if (pixels.size() != std::size_t(screen_.width) * std::size_t(screen_.height)) pixels.clear();
    return pixels;
}

namespace {

// An SDL stream that appends what is written to a string.
std::size_t AppendToString(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)
        ->append(static_cast<const char*>(data), size * count);
    return count;
}

// The image library, with the decoders it brings, opened by the first screenshot: a start
// does not need it.
struct ImageLibrary {
    decltype(&IMG_SavePNG_RW) SavePng = nullptr;
    std::string error;  // empty when it is there

    static const ImageLibrary& Get() {
        static const ImageLibrary images = [] {
            static LoadedLibrary library(FLITTER_IMAGE_LIBRARY);
            ImageLibrary i;
            library.Bind(i.SavePng, "IMG_SavePNG_RW");
            if (!library.ok()) i.error = library.error();
            return i;
        }();
        return images;
    }
};

}  // namespace

std::string SdlBackend::SavePng(const std::filesystem::path& file) const {
    const ImageLibrary& images = ImageLibrary::Get();
    if (!images.error.empty()) return "cannot open the image library: " + images.error;
    std::vector<std::uint32_t> pixels = ReadPixels();
    if (pixels.empty()) return std::string("cannot read the window's pixels: ") + SDL_GetError();
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), screen_.width,
                                                          screen_.height, 32, screen_.width * 4,
                                                          SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return SDL_GetError();
    // Made in memory and written with every write checked: the image library does not report
    // a write that fails (a full disk).
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return SDL_GetError();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->write = AppendToString;
    rw->hidden.unknown.data1 = &png;
    const bool encoded = images.SavePng(surface.get(), rw, 0) == 0;
    SDL_FreeRW(rw);
    if (!encoded) return std::string("cannot encode the PNG: ") + SDL_GetError();
    return engine::WriteWholeFile(file, png);
}

void SdlBackend::Rest(std::optional<double> idleSeconds, std::optional<double> longestRest) {
    using namespace std::chrono;
    // On a fixed step a rest would only spend real time; events wait in SDL's queue.
    if (options_.fixedStep > 0) return;
    const RestPlan plan = present_->RestAfter(idleSeconds);
    // Without a cap (tests, benches) a drifting list runs every frame too.
    if (plan.everyFrame || (options_.frameCap <= 0 && present_->moving())) {
        // Something moves, or steps every frame unseen: hold the frame cap (vsync may already
        // have waited in Present).
        if (options_.frameCap > 0) {
            auto due = timer_.last() + duration_cast<steady_clock::duration>(
                                           duration<double>(1.0 / options_.frameCap));
            auto now = steady_clock::now();
            if (due > now) std::this_thread::sleep_for(due - now);
        }
        return;
    }
    std::optional<double> rest = plan.seconds;
    if (longestRest) rest = std::min(rest.value_or(*longestRest), *longestRest);
    // Waiting with an event to fill blocks on the display's connection; waiting without one
    // polls every millisecond. The event taken is handed on first at the next poll.
    SDL_Event event;
    if (!rest) {
        // Nothing waits on time: until input, the window, a callback or the network wakes it.
        // The next step is the usual one, as no game time was waited for.
        if (SDL_WaitEvent(&event) == 1) waited_ = event;
        return;
    }
    const double wait = std::clamp(*rest, 0.0, kLongestTimedRest);
    int ms = static_cast<int>(std::ceil(wait * 1000));
    if (ms > 0 && SDL_WaitEventTimeout(&event, ms) == 1) waited_ = event;
    // The next step covers the wait asked for, not the time that passed: a process stopped
    // during it (SIGSTOP, a debugger) costs the game no time.
    timer_.AllowLongerStep(wait + FrameTimer::kMaxStepSeconds);
}

FrameOutcome SdlBackend::Frame(World& world) {
    FrameOutcome outcome = RunFrame(world);
    Rest(outcome.idleSeconds, kLongestFrameRest);
    return outcome;
}

void SdlBackend::Run(World& world, const AfterFrame& afterFrame) {
    for (;;) {
        FrameOutcome outcome = RunFrame(world);
        if (outcome.quit || quit_ || (afterFrame && !afterFrame(outcome))) return;
        Rest(outcome.idleSeconds);
    }
}

}  // namespace engine
