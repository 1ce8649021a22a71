/*
 * Plays clips by calling functions of the page, which know clips and loops only by number.
 * One-shots and loops both ask for the clip's buffer number first, which hands the samples over on
 * first use, and a 0 there means nothing is played. Loops also get a number per player, kept from
 * start to stop. Volumes are clamped to 0 to 1 before they leave.
 */
#include "engine/backend/web/WebAudio.h"

#include <algorithm>
#include <cstdint>

#include "engine/Audio.h"

extern "C" {
int flitter_audio_add_clip(const std::int16_t* samples, int count, int rate);
void flitter_audio_play(int clip, float volume, int loopPlayer);
void flitter_audio_loop_volume(int player, float volume);
void flitter_audio_stop_loop(int player);
void flitter_audio_pause(int paused);
}

namespace engine {

int WebAudio::BufferOf(const AudioClip& clip) {
    if (clip.sampleRate < 3000 || clip.sampleRate > 384000) return 0;
    const std::vector<std::int16_t>& samples = clip.Samples();  // made now, on first play
    if (samples.empty()) return 0;
    auto key = std::make_tuple(&clip, static_cast<const void*>(samples.data()), samples.size());
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    const int id =
        flitter_audio_add_clip(samples.data(), static_cast<int>(samples.size()), clip.sampleRate);
    // Only a successful add is stored, so a clip that got 0 is offered again on its next play.
    if (id != 0) buffers_.emplace(key, id);
    return id;
}

void WebAudio::PlayOnce(const AudioClip& clip, float volume) {
    if (const int id = BufferOf(clip)) flitter_audio_play(id, std::clamp(volume, 0.0f, 1.0f), 0);
}

void WebAudio::StartLoop(const void* player, const AudioClip& clip, float volume) {
    const int id = BufferOf(clip);
    if (!id) return;
    // Numbers start at 1 because 0 in the play call marks a one-shot. A player starting again
    // keeps its number; after a stop it gets a new one.
    auto [it, added] = players_.try_emplace(player, nextPlayer_);
    if (added) ++nextPlayer_;
    flitter_audio_play(id, std::clamp(volume, 0.0f, 1.0f), it->second);
}

void WebAudio::SetLoopVolume(const void* player, float volume) {
    if (auto it = players_.find(player); it != players_.end())
        flitter_audio_loop_volume(it->second, std::clamp(volume, 0.0f, 1.0f));
}

void WebAudio::StopLoop(const void* player) {
    if (auto it = players_.find(player); it != players_.end()) {
        flitter_audio_stop_loop(it->second);
        players_.erase(it);
    }
}

void WebAudio::SetPaused(bool paused) {
    flitter_audio_pause(paused ? 1 : 0);
}

}  // namespace engine
