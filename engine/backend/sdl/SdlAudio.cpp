#include "engine/backend/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Audio.h"

namespace engine {

namespace {

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlAudio::ChunkDeleter::operator()(Mix_Chunk* c) const {
    // The bytes belong to Converted::bytes; only the chunk itself goes here.
    Mix_FreeChunk(c);
}

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "flitter: no audio (%s); playing silently\n", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "flitter: no audio device (%s); playing silently\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(16);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::ChunkFor(const AudioClip& clip) {
    if (!open_ || clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
    auto key =
        std::make_tuple(&clip, static_cast<const void*>(clip.samples.data()), clip.samples.size());
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second.chunk.get();

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_,
                          static_cast<Uint8>(channels_), frequency_) < 0)
        return nullptr;
    const std::size_t inBytes = clip.samples.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(inBytes);
    Converted converted;
    converted.bytes.reset(static_cast<Uint8*>(SDL_malloc(inBytes * std::size_t(cvt.len_mult))));
    if (!converted.bytes) return nullptr;
    std::memcpy(converted.bytes.get(), clip.samples.data(), inBytes);
    cvt.buf = converted.bytes.get();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    const Uint32 outBytes = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    converted.chunk.reset(Mix_QuickLoad_RAW(converted.bytes.get(), outBytes));
    if (!converted.chunk) return nullptr;
    return chunks_.emplace(key, std::move(converted)).first->second.chunk.get();
}

void SdlAudio::PlayOnce(const AudioClip& clip, float volume) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void SdlAudio::StartLoop(const void* player, const AudioClip& clip, float volume) {
    StopLoop(player);
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, -1);
    if (channel < 0) return;
    Mix_Volume(channel, MixVolume(volume));
    loops_[player] = channel;
}

void SdlAudio::SetLoopVolume(const void* player, float volume) {
    auto it = loops_.find(player);
    if (it != loops_.end()) Mix_Volume(it->second, MixVolume(volume));
}

void SdlAudio::StopLoop(const void* player) {
    auto it = loops_.find(player);
    if (it == loops_.end()) return;
    Mix_HaltChannel(it->second);
    loops_.erase(it);
}

void SdlAudio::SetPaused(bool paused) {
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace engine
