#pragma once
// The seam between the engine and a platform: frame timing, input, screen, audio output,
// reachability, and the outside-the-app actions. Headless and desktop back ends implement it.
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Platform.h"

namespace engine {

class World;
struct AudioClip;

struct ScreenSize {
    int width = 1920;
    int height = 1080;
};

// What happened on the platform since the last frame.
struct PlatformEvents {
    std::vector<Vec2> presses;        // screen pixels, origin lower left
    std::optional<bool> backKeyHeld;  // set when the level changed
    std::vector<bool> pauseChanges;   // true = paused, false = resumed, in order
    bool quitRequested = false;
};

// One-shot and looping sound output; volumes 0..1.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void PlayOnce(const AudioClip& clip, float volume) = 0;
    // A looping voice owned by one player; Start replaces what that player had.
    virtual void StartLoop(const void* player, const AudioClip& clip, float volume) = 0;
    virtual void SetLoopVolume(const void* player, float volume) = 0;
    virtual void StopLoop(const void* player) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Seconds the next frame steps: a fixed step, or the real time since the last frame.
    virtual double NextFrameSeconds() = 0;
    virtual void PollEvents(PlatformEvents& out) = 0;
    virtual ScreenSize Screen() const = 0;
    // A back end may pin the reachability; otherwise the engine probes the machine.
    virtual std::optional<Reachability> ReachabilityOverride() const { return std::nullopt; }
    virtual AudioOutput& Audio() = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual void Render(World& /*world*/) {}
};

}  // namespace engine
