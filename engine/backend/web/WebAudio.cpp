/*
 * Turns the engine's sound requests into calls to the page's script, which knows clips and loops
 * by number only. Until flitter_audio_ready arrives, one-shots are dropped and loops wait in
 * waiting_; MakeReady then starts those loops, and later requests go straight to the page. Clip
 * numbers are cached in buffers_, so samples are handed over once, while a failed hand-over (0) is
 * not cached and is tried again on the next request.
 */
#include "engine/backend/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/Audio.h"

extern "C" {
int flitter_audio_add_clip(const std::int16_t* samples, int count, int rate);
void flitter_audio_play(int clip, float volume, int loopPlayer);
void flitter_audio_loop_volume(int player, float volume);
void flitter_audio_stop_loop(int player);
void flitter_audio_pause(int paused);
void flitter_audio_watch(void* audio);

EMSCRIPTEN_KEEPALIVE void flitter_audio_ready(void* audio) {
    static_cast<engine::WebAudio*>(audio)->MakeReady();
}
}

namespace engine {

WebAudio::WebAudio() {
    flitter_audio_watch(this);
}

WebAudio::~WebAudio() {
    flitter_audio_watch(nullptr);
}

int WebAudio::BufferOf(const AudioClip* clip, const std::vector<std::int16_t>& samples,
                       int sampleRate) {
    // Loops started by MakeReady come here with their rate unchecked, so the range is tested here
    // as well as in the callers. The 0 returned tells a caller to play nothing.
    if (sampleRate < 3000 || sampleRate > 384000 || samples.empty()) return 0;
    auto key = std::make_tuple(clip, static_cast<const void*>(samples.data()), samples.size());
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    const int id =
        flitter_audio_add_clip(samples.data(), static_cast<int>(samples.size()), sampleRate);
    if (id != 0) buffers_.emplace(key, id);
    return id;
}

int WebAudio::PlayerNumber(const void* player) {
    // Numbers start at 1 and are not reused; PlayOnce passes 0 for a sound without a loop player.
    auto [it, added] = players_.try_emplace(player, nextPlayer_);
    if (added) ++nextPlayer_;
    return it->second;
}

void WebAudio::PlayOnce(const AudioClip& clip, float volume) {
    // Before the page is ready no sound can be heard: the page would drop it anyway.
    if (!ready_ || clip.sampleRate < 3000 || clip.sampleRate > 384000) return;
    if (const int id = BufferOf(&clip, clip.Samples(), clip.sampleRate))
        flitter_audio_play(id, std::clamp(volume, 0.0f, 1.0f), 0);
}

void WebAudio::StartLoop(const void* player, const AudioClip& clip, float volume) {
    if (!ready_) {
        Waiting& w = waiting_[player];
        // The lock gives null when no shared_ptr owns the clip. A second request by the same
        // player replaces the first.
        w = {clip.weak_from_this().lock(), {}, clip.sampleRate, volume};
        if (!w.clip) w.copied = clip.Samples();
        return;
    }
    if (clip.sampleRate < 3000 || clip.sampleRate > 384000) return;
    const int id = BufferOf(&clip, clip.Samples(), clip.sampleRate);  // made now, on first play
    if (id) flitter_audio_play(id, std::clamp(volume, 0.0f, 1.0f), PlayerNumber(player));
}

void WebAudio::SetLoopVolume(const void* player, float volume) {
    // The waiting volume is stored as given; MakeReady clamps it.
    if (auto w = waiting_.find(player); w != waiting_.end()) w->second.volume = volume;
    if (auto it = players_.find(player); it != players_.end())
        flitter_audio_loop_volume(it->second, std::clamp(volume, 0.0f, 1.0f));
}

void WebAudio::StopLoop(const void* player) {
    waiting_.erase(player);
    if (auto it = players_.find(player); it != players_.end()) {
        flitter_audio_stop_loop(it->second);
        // The number is forgotten, so the same player gets a new one if it starts again.
        players_.erase(it);
    }
}

void WebAudio::SetPaused(bool paused) {
    flitter_audio_pause(paused ? 1 : 0);
}

void WebAudio::MakeReady() {
    if (ready_) return;
    ready_ = true;
    std::map<const void*, Waiting> waiting = std::move(waiting_);
    // A moved-from map has no specified content, so it is emptied explicitly.
    waiting_.clear();
    for (auto& [player, w] : waiting) {
        const std::vector<std::int16_t>& samples = w.clip ? w.clip->Samples() : w.copied;
        if (const int id = BufferOf(w.clip.get(), samples, w.sampleRate))
            flitter_audio_play(id, std::clamp(w.volume, 0.0f, 1.0f), PlayerNumber(player));
    }
}

}  // namespace engine
