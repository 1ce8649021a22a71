#pragma once
// The headless back end: a fixed frame step, injected input, audio that is recorded instead of
// heard, and a reachability the caller sets. Tests, the headless driver and benchmarks run on it.
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Painter.h"
#include "engine/Present.h"
#include "engine/backend/Backend.h"

namespace engine {

struct PlayedSound {
    std::string clip;
    float volume;
    bool looping;
};

class RecordingAudio : public AudioOutput {
  public:
    void PlayOnce(const AudioClip& clip, float volume) override;
    void StartLoop(const void* player, const AudioClip& clip, float volume) override;
    void SetLoopVolume(const void* player, float volume) override;
    void StopLoop(const void* player) override;

    // Sounds started since the last Take: the latest kMaxPlayed of them at most, so a long run
    // that never takes them (a bot playing a thousand levels) does not keep every one.
    static constexpr std::size_t kMaxPlayed = 1000;
    std::vector<PlayedSound> Take();
    const std::vector<PlayedSound>& played() const { return played_; }
    // Loops sounding now: clip name by player.
    std::vector<PlayedSound> Loops() const;

  private:
    void Record(PlayedSound sound);

    std::vector<PlayedSound> played_;
    std::map<const void*, PlayedSound> loops_;
};

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(double frameStep = 1.0 / 60.0, ScreenSize screen = {1920, 1080})
        : step_(frameStep), screen_(screen) {}

    double NextFrameSeconds() override { return step_; }
    void PollEvents(PlatformEvents& out) override;
    ScreenSize Screen() const override { return screen_; }
    Present* present() override { return present_.get(); }
    AudioOutput& Audio() override { return audio_; }
    Reachability NetworkReachability() override { return reachability_; }
    // The desktop's (XDG) folder, as the desktop window's: a driver run names its own.
    std::filesystem::path DataFolder() const override;
    void OpenUrl(const std::string&) override {}  // nowhere to go; the engine records it
    void Quit() override { quit_ = true; }

    // Injection, delivered at the next frame.
    void Press(Vec2 screenPoint) { pending_.input.push_back(InputEvent::Press(screenPoint)); }
    void SetBackKey(bool held) { Key(KeyCode::Escape, held); }
    void Key(KeyCode key, bool down, bool shift = false) {
        pending_.input.push_back(InputEvent::Key(key, down, shift));
    }
    // Down then up, as a keyboard sends a short press.
    void TapKey(KeyCode key, bool shift = false) {
        Key(key, true, shift);
        Key(key, false, shift);
    }
    void Pause() { pending_.pauseChanges.push_back(true); }
    void Resume() { pending_.pauseChanges.push_back(false); }
    void SetReachability(Reachability r) { reachability_ = r; }
    void SetScreen(ScreenSize s) { screen_ = s; }
    void SetFrameStep(double seconds) { step_ = seconds; }
    double frameStep() const { return step_; }

    // Presents each frame with this painter (a RecordingPainter for a test that reads what the
    // frame shows); none by default, as the driver and most tests never look. Null stops it.
    void SetPainter(std::unique_ptr<Painter> painter);
    // The list the last frame showed, as built (not snapped to pixels); empty without a
    // painter.
    const DrawList& lastFrame() const { return present_ ? present_->asBuilt() : noFrame_; }

    RecordingAudio& audio() { return audio_; }
    bool quitRequested() const { return quit_; }

  private:
    double step_;
    ScreenSize screen_;
    Reachability reachability_ = Reachability::ReachableViaLocalAreaNetwork;
    PlatformEvents pending_;
    RecordingAudio audio_;
    bool quit_ = false;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<Present> present_;  // over painter_
    DrawList noFrame_;
};

}  // namespace engine
