#pragma once
// The headless back end: a fixed frame step, injected input, and audio that is recorded
// instead of heard. Tests, the headless driver and benchmarks run on it.
#include <deque>
#include <map>
#include <string>
#include <vector>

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

    // Sounds started since the last Take.
    std::vector<PlayedSound> Take();
    const std::vector<PlayedSound>& played() const { return played_; }
    // Loops sounding now: clip name by player.
    std::vector<PlayedSound> Loops() const;

  private:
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
    std::optional<Reachability> ReachabilityOverride() const override { return reachability_; }
    AudioOutput& Audio() override { return audio_; }
    void OpenUrl(const std::string& url) override { opened_.push_back(url); }
    void Quit() override { quit_ = true; }

    // Injection, delivered at the next frame.
    void Press(Vec2 screenPoint) { pending_.presses.push_back(screenPoint); }
    void SetBackKey(bool held) { pending_.backKeyHeld = held; }
    void Pause() { pending_.pauseChanges.push_back(true); }
    void Resume() { pending_.pauseChanges.push_back(false); }
    void SetReachability(std::optional<Reachability> r) { reachability_ = r; }
    void SetScreen(ScreenSize s) { screen_ = s; }
    void SetFrameStep(double seconds) { step_ = seconds; }
    double frameStep() const { return step_; }

    RecordingAudio& audio() { return audio_; }
    const std::vector<std::string>& openedUrls() const { return opened_; }
    bool quitRequested() const { return quit_; }

  private:
    double step_;
    ScreenSize screen_;
    std::optional<Reachability> reachability_ = Reachability::ReachableViaLocalAreaNetwork;
    PlatformEvents pending_;
    RecordingAudio audio_;
    std::vector<std::string> opened_;
    bool quit_ = false;
};

}  // namespace engine
