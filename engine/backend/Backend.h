#pragma once
// The seam between the engine and a platform: frame timing, input, screen, audio output, and
// the platform's own services (reachability, the data folder, opening an address, quitting).
// The headless, desktop (SDL2) and web back ends implement it; a new platform implements it once
// and everything above the engine runs unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Platform.h"

namespace engine {

class Present;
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

    // Frames. Seconds the next frame steps: a fixed step, or the real time since the last frame.
    virtual double NextFrameSeconds() = 0;
    // What happened since the last frame (input, pause and resume, a request to quit).
    virtual void PollEvents(PlatformEvents& out) = 0;
    virtual ScreenSize Screen() const = 0;
    // What paints its frames (engine::RunFrame presents through it after the world's step);
    // none for a back end without a screen.
    virtual Present* present() { return nullptr; }
    virtual AudioOutput& Audio() = 0;

    // The platform's services.
    // How the device reaches the internet now. Asked every frame: a back end that has to probe
    // the system keeps the answer for a while.
    virtual Reachability NetworkReachability() = 0;
    // Where the app keeps its preference store, log and records when its settings name no
    // folder.
    virtual std::filesystem::path DataFolder() const = 0;
    // Hands an address to the platform (its browser, the store). The engine records every
    // address it hands over (Application::openedUrls); a back end need not.
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void Quit() = 0;
    // Safe from any thread: a callback was handed to the loop (World::queue()), so a loop that
    // rests until an event should wake now. A back end that never rests need not.
    virtual void Wake() {}
};

}  // namespace engine
