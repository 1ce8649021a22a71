#pragma once
// Audio clips and players. Players are back-end neutral: they hand clips to the back end's
// AudioOutput, which mixes one-shots over what already sounds.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

struct AudioClip : std::enable_shared_from_this<AudioClip> {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;  // mono; may be empty headless
    // Or made when the clip is first played (synthesised sounds), so they cost the start
    // nothing; called once, on whichever thread plays the clip first.
    std::function<std::vector<std::int16_t>()> make;

    // The samples, made now when they are made on first use.
    const std::vector<std::int16_t>& Samples() const;
    float Seconds() const {
        return sampleRate > 0 ? float(Samples().size()) / float(sampleRate) : 0;
    }

  private:
    mutable std::once_flag made_;
    mutable std::vector<std::int16_t> madeSamples_;
};
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
  public:
    ClipRef clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    void Play();  // the player's own clip; a looping clip keeps sounding until Stop
    void Stop();
    void PlayOneShot(const ClipRef& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_; }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playing_ = false;
};

}  // namespace engine
