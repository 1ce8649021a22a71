#pragma once
// The desktop back end on SDL2: a window with a renderer, mouse, touch and keys as engine input,
// minimise/restore and focus changes as app pause/resume, SDL2_mixer sound, and the draw list
// painted only where it differs from the frame on screen.
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/FrameLoop.h"
#include "engine/Present.h"
#include "engine/backend/Backend.h"
#include "engine/backend/FrameTimer.h"
#include "engine/backend/sdl/LinuxReachability.h"

namespace engine {

class SdlAudio;
class SdlPainter;

class SdlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SdlOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;  // no window shown (screen tests on the dummy driver)
    bool vsync = true;
    int frameCap = 60;  // frames a second at most while something moves
    // Seconds of game time each frame steps, with no rest between frames; 0: the real clock.
    // Tests step a fixed pace so that game seconds cost only the frames' own work.
    double fixedStep = 0;
    // SDL render driver name; "" = SDL's choice. The board's few hundred commands paint in a
    // few milliseconds in software, which spares the GL driver's start-up and memory.
    std::string renderer = "software";
    std::filesystem::path fontPath;  // every text's font
    bool audio = true;               // false: silent, the device is not opened
    bool openUrls = true;            // false: addresses are not handed to the desktop
    std::string title = "Flitter";
};

class SdlBackend : public Backend {
  public:
    // Throws SdlError when no window or renderer can be made.
    explicit SdlBackend(SdlOptions options);
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    ~SdlBackend() override;

    double NextFrameSeconds() override;
    void PollEvents(PlatformEvents& out) override;
    ScreenSize Screen() const override { return screen_; }
    Present* present() override { return present_.get(); }
    AudioOutput& Audio() override;
    // Linux's interfaces and routes, looked at every 2 s and probed again when the kernel
    // told of a change since.
    Reachability NetworkReachability() override;
    std::filesystem::path DataFolder() const override;  // the XDG one
    void OpenUrl(const std::string& url) override;      // the desktop's browser
    void Quit() override { quit_ = true; }
    void Wake() override;  // a user event ends a rest

    // The desktop's driver of frames: one frame (engine::RunFrame), then a rest, until the app
    // quits or `afterFrame` returns false. `afterFrame` sees each frame's outcome before the
    // rest and may shorten the rest (lower its idleSeconds).
    using AfterFrame = std::function<bool(FrameOutcome&)>;
    void Run(World& world, const AfterFrame& afterFrame = {});
    // One frame of that loop and the rest after it, at most 0.25 s: for callers that step for a
    // span of real time (tests, benches).
    FrameOutcome Frame(World& world);

    bool quitRequested() const { return quit_; }
    // True when the last frame painted something new.
    bool painted() const { return present_->painted(); }
    // Rests until the next frame is due, as the frame's Present decides (Present::RestAfter):
    // the frame cap while something moves; while nothing does, until an event arrives or
    // `idleSeconds` (the world's next due wait) pass, and no longer than `longestRest`.
    void Rest(std::optional<double> idleSeconds, std::optional<double> longestRest = {});

    // The next frame paints and saves its picture as a PNG here.
    void RequestScreenshot(std::filesystem::path file);
    // Where the last requested screenshot went, once written ("" if it failed).
    const std::optional<std::filesystem::path>& savedScreenshot() const { return saved_; }
    // Reads what the last frame painted, as 0xAARRGGBB rows top first.
    std::vector<std::uint32_t> ReadPixels() const;

    const DrawList& lastFrame() const { return present_->shown(); }
    // What the window shows where nothing is drawn.
    static constexpr Color kBackground{0.06f, 0.06f, 0.09f, 1};
    SdlPainter& painter() { return *painter_; }
    std::uint64_t framesPainted() const { return present_->framesPainted(); }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    std::string rendererName() const;
    bool audioOpen() const;

  private:
    class WindowPainter;
    void SaveAskedScreenshot();
    void UpdateScreenSize();
    Vec2 FromWindow(float x, float y) const;
    void SetPaused(bool paused, PlatformEvents& out);
    // Empty when saved, else why.
    std::string SavePng(const std::filesystem::path& file) const;

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
    std::unique_ptr<WindowPainter> screenPainter_;  // painter_ as the frame driver paints
    std::unique_ptr<Present> present_;              // over screenPainter_
    std::unique_ptr<AudioOutput> audio_;
    SdlAudio* sdlAudio_ = nullptr;  // audio_ when sound is on
    ScreenSize screen_;
    bool quit_ = false;
    bool minimized_ = false;
    bool focusLost_ = false;
    bool paused_ = false;
    std::optional<SDL_Event> waited_;  // taken off the queue while resting
    std::optional<std::filesystem::path> screenshotTo_;
    std::optional<std::filesystem::path> saved_;
    ReachabilityWatch reachability_;
    std::unique_ptr<NetworkChangeWaker> networkWaker_;  // ends a rest when the network changes
    FrameTimer timer_;
};

}  // namespace engine
