#pragma once
// The seam between the engine and a platform: frame timing, input, screen, audio output,
// reachability, and the outside-the-app actions. Headless and desktop back ends implement it.
#include <cstddef>
#include <cstdint>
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

// The keys the engine acts on. Escape is the back key.
enum class KeyCode : std::uint8_t { Escape, Return, Space, Tab, Left, Right, Up, Down };
inline constexpr std::size_t kKeyCodeCount = 8;

// A pointer press or a key going down or up. Pointer, keyboard and the driver all arrive as
// these, in the order they happened.
struct InputEvent {
    enum class Kind : std::uint8_t { Press, KeyDown, KeyUp };
    Kind kind = Kind::Press;
    Vec2 point{};  // Press: screen pixels, origin lower left
    KeyCode key = KeyCode::Escape;
    bool shift = false;   // KeyDown: with a shift key held
    bool repeat = false;  // KeyDown: the platform's auto-repeat of a held key

    static InputEvent Press(Vec2 p) { return {Kind::Press, p}; }
    static InputEvent Key(KeyCode k, bool down, bool shift = false, bool repeat = false) {
        return {down ? Kind::KeyDown : Kind::KeyUp, {}, k, shift, repeat};
    }
};

// What happened on the platform since the last frame.
struct PlatformEvents {
    std::vector<InputEvent> input;
    std::vector<bool> pauseChanges;  // true = paused, false = resumed, in order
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
