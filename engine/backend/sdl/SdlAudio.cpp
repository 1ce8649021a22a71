/*
 * Plays clips through SDL_mixer, opening the audio device on a background thread so that
 * construction does not wait for it. Until Open sets mix_, loops asked for are kept in waiting_
 * and one-off sounds are dropped; Open then starts the waiting loops, and later calls go straight
 * to the mixer. Clips are converted once to the device's format and kept in chunks_, while loops_
 * remembers which channel each player's loop runs on. The mutex guards this state, and ChunkFor
 * and Loop expect it to be held and mix_ to be set.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Audio.h"
#include "engine/backend/native/LoadedLibrary.h"

namespace engine {

// The SDL_mixer calls the output makes, from the library opened when sound is first wanted.
struct SdlAudio::Mixer {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoadRaw = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    std::string error;  // empty when every call is there

    // The first call loads the library and later ones reuse the result. The library object is
    // static as well, because the pointers hold only while it stays loaded. Callers must find
    // error empty before calling through a pointer, as Open does.
    static const Mixer& Get() {
        static const Mixer mixer = [] {
            static LoadedLibrary library(FLITTER_MIXER_LIBRARY);
            Mixer m;
            library.Bind(m.OpenAudio, "Mix_OpenAudio");
            library.Bind(m.QuerySpec, "Mix_QuerySpec");
            library.Bind(m.AllocateChannels, "Mix_AllocateChannels");
            library.Bind(m.CloseAudio, "Mix_CloseAudio");
            library.Bind(m.QuickLoadRaw, "Mix_QuickLoad_RAW");
            library.Bind(m.FreeChunk, "Mix_FreeChunk");
            library.Bind(m.PlayChannel, "Mix_PlayChannel");
            library.Bind(m.HaltChannel, "Mix_HaltChannel");
            library.Bind(m.Volume, "Mix_Volume");
            library.Bind(m.Pause, "Mix_Pause");
            library.Bind(m.Resume, "Mix_Resume");
            if (!library.ok()) m.error = library.error();
            return m;
        }();
        return mixer;
    }
};

namespace {

// Scales 0..1 to the mixer's 0..128, so 0.5 gives 64 and 0.3 gives 38 (38.4 rounded). The clamp
// also keeps a negative volume from reaching Mix_Volume, which takes it as a question and sets
// nothing.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlAudio::ChunkDeleter::operator()(Mix_Chunk* c) const {
    // The bytes belong to Converted::bytes; only the chunk itself goes here.
    Mixer::Get().FreeChunk(c);
}

SdlAudio::SdlAudio() {
    // Started once every member is there.
    opener_ = std::thread([this] {
        Open();
        // SDL keeps an error message for each thread; one it did not start lets go of its own.
        SDL_TLSCleanup();
    });
}

// After the join no other thread touches the members, so mix_ is read without the lock. If it is
// null, Open has already undone its own SDL start. Otherwise the channels stop before their chunks
// are freed, and the chunks go before the device is closed.
SdlAudio::~SdlAudio() {
    opener_.join();
    if (!mix_) return;
    mix_->HaltChannel(-1);
    chunks_.clear();
    mix_->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the opener thread. Each failure after SDL_InitSubSystem balances it with a quit and
// leaves mix_ null, so the object stays usable but silent.
void SdlAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "flitter: no audio (%s); playing silently\n", SDL_GetError());
        return;
    }
    // The device is tried first, so that a machine without one never loads the mixer and its
    // decoders.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    if (const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0)) {
        SDL_CloseAudioDevice(probe);
    } else {
        std::fprintf(stderr, "flitter: no audio device (%s); playing silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    const Mixer& mix = Mixer::Get();
    if (!mix.error.empty()) {
        std::fprintf(stderr, "flitter: no sound mixer (%s); playing silently\n", mix.error.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    if (mix.OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "flitter: no audio device (%s); playing silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Taken only after the slow steps, so callers are not held up while the device opens; what
    // they ask for meanwhile lands in waiting_.
    std::lock_guard lock(mutex_);
    // The device may have opened with another rate, format or channel count than asked for;
    // ChunkFor converts to what is reported here.
    mix.QuerySpec(&frequency_, &format_, &channels_);
    mix.AllocateChannels(16);
    // Set before the loop below, since ChunkFor and Loop call through it.
    mix_ = &mix;
    for (auto& [player, w] : waiting_) {
        const std::vector<std::int16_t>& samples = w.clip ? w.clip->Samples() : w.copied;
        const ClipKey key{w.clip.get(), samples.data(), samples.size()};
        if (Mix_Chunk* chunk = ChunkFor(key, samples, w.sampleRate)) Loop(player, chunk, w.volume);
    }
    waiting_.clear();
    // Comes after the waiting loops have started, because pausing acts on channels that are
    // already playing.
    if (paused_) mix_->Pause(-1);
}

bool SdlAudio::open() const {
    std::lock_guard lock(mutex_);
    return mix_ != nullptr;
}

// Returns the converted chunk for a clip, making it on first use. Empty samples, a rate of zero or
// less, or a failed conversion give null, and nothing is stored, so a later call tries again.
Mix_Chunk* SdlAudio::ChunkFor(const ClipKey& key, const std::vector<std::int16_t>& samples,
                              int sampleRate) {
    if (samples.empty() || sampleRate <= 0) return nullptr;
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second.chunk.get();

    SDL_AudioCVT cvt;
    // The source is taken as mono 16-bit. A negative result means the conversion is impossible;
    // zero means none is needed.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, sampleRate, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0)
        return nullptr;
    const std::size_t inBytes = samples.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(inBytes);
    Converted converted;
    // SDL converts in place, so the buffer must hold the largest intermediate size, len times
    // len_mult. Going from mono at 22050 Hz to 16-bit stereo at 44100 Hz turns 2000 bytes into
    // about 8000.
    converted.bytes.reset(static_cast<Uint8*>(SDL_malloc(inBytes * std::size_t(cvt.len_mult))));
    if (!converted.bytes) return nullptr;
    std::memcpy(converted.bytes.get(), samples.data(), inBytes);
    cvt.buf = converted.bytes.get();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    const Uint32 outBytes = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    // The mixer does not copy these bytes: the chunk points into them, so both are kept in the
    // same entry and live equally long.
    converted.chunk.reset(mix_->QuickLoadRaw(converted.bytes.get(), outBytes));
    if (!converted.chunk) return nullptr;
    return chunks_.emplace(key, std::move(converted)).first->second.chunk.get();
}

void SdlAudio::Loop(const void* player, Mix_Chunk* chunk, float volume) {
    // Channel -1 picks a free one and the last -1 repeats without end. With all 16 channels busy
    // the call fails, and the player gets no entry in loops_.
    const int channel = mix_->PlayChannel(-1, chunk, -1);
    if (channel < 0) return;
    mix_->Volume(channel, MixVolume(volume));
    loops_[player] = channel;
}

// A sound asked for before the mixer is ready is dropped rather than queued, as it would otherwise
// play late.
void SdlAudio::PlayOnce(const AudioClip& clip, float volume) {
    std::lock_guard lock(mutex_);
    if (!mix_) return;
    const std::vector<std::int16_t>& samples = clip.Samples();
    Mix_Chunk* chunk = ChunkFor({&clip, samples.data(), samples.size()}, samples, clip.sampleRate);
    if (!chunk) return;
    const int channel = mix_->PlayChannel(-1, chunk, 0);
    if (channel >= 0) mix_->Volume(channel, MixVolume(volume));
}

void SdlAudio::StartLoop(const void* player, const AudioClip& clip, float volume) {
    std::lock_guard lock(mutex_);
    if (!mix_) {
        Waiting& w = waiting_[player];
        // Holding a shared pointer keeps the clip alive until Open gets to it. A clip not owned by
        // a shared_ptr yields null here, so its samples are copied instead. A second start for the
        // same player replaces the first.
        w = {clip.weak_from_this().lock(), {}, clip.sampleRate, volume};
        if (!w.clip) w.copied = clip.Samples();
        return;
    }
    // A player has one loop at most: the old channel is halted first, or it would go on with
    // nothing left to stop it by.
    if (auto it = loops_.find(player); it != loops_.end()) {
        mix_->HaltChannel(it->second);
        loops_.erase(it);
    }
    const std::vector<std::int16_t>& samples = clip.Samples();
    if (Mix_Chunk* chunk =
            ChunkFor({&clip, samples.data(), samples.size()}, samples, clip.sampleRate))
        Loop(player, chunk, volume);
}

// Reaches a loop in either state: one still waiting will start at the new volume, one already
// playing changes at once.
void SdlAudio::SetLoopVolume(const void* player, float volume) {
    std::lock_guard lock(mutex_);
    if (auto w = waiting_.find(player); w != waiting_.end()) w->second.volume = volume;
    auto it = loops_.find(player);
    if (mix_ && it != loops_.end()) mix_->Volume(it->second, MixVolume(volume));
}

void SdlAudio::StopLoop(const void* player) {
    std::lock_guard lock(mutex_);
    // Forgets a loop that has not started, so that Open does not start it after it was stopped.
    waiting_.erase(player);
    auto it = loops_.find(player);
    if (it == loops_.end()) return;
    // mix_ needs no check here: loops_ gains entries only through Loop, which runs once mix_ is
    // set.
    mix_->HaltChannel(it->second);
    loops_.erase(it);
}

void SdlAudio::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    // Remembered even without a mixer, so that Open can apply it to the loops it starts.
    paused_ = paused;
    if (!mix_) return;
    if (paused)
        mix_->Pause(-1);
    else
        mix_->Resume(-1);
}

}  // namespace engine
