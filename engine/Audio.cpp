/*
 * Passes a player's sounds on to the world's audio output. Loops are started, adjusted and stopped
 * under the player's own pointer, with playing_ remembering that one is running; one-shots are
 * handed over and not tracked.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

const std::vector<std::int16_t>& AudioClip::Samples() const {
    if (!make) return samples;
    // If make throws, the flag stays unset and the next call tries again.
    std::call_once(made_, [this] { madeSamples_ = make(); });
    return madeSamples_;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (playing_ && loop) world().audio().SetLoopVolume(this, mute_ ? 0.0f : volume_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (playing_ && loop) world().audio().SetLoopVolume(this, mute_ ? 0.0f : volume_);
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    if (loop) {
        // A muted loop still starts, at volume 0, so SetMute(false) can bring it back; a muted
        // one-shot is dropped.
        world().audio().StartLoop(this, *clip, mute_ ? 0.0f : volume_);
        playing_ = true;
    } else if (!mute_) {
        world().audio().PlayOnce(*clip, volume_);
    }
}

void AudioSource::Stop() {
    if (playing_) world().audio().StopLoop(this);
    playing_ = false;
}

void AudioSource::PlayOneShot(const ClipRef& oneShot, float volumeScale) {
    // A disabled player plays nothing, which is how the sound switch silences effects.
    if (!oneShot || !isActiveAndEnabled() || mute_) return;
    world().audio().PlayOnce(*oneShot, volume_ * volumeScale);
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine
