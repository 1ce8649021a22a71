#pragma once
// Sound output through SDL2_mixer: one-shots on free channels over whatever sounds, loops on a
// channel each. The device is opened, and the mixer library with its decoders loaded, on a
// thread of their own while the game starts, since a sound server can take a while to answer;
// loops asked for meanwhile start once it is open, and one-shots before then are not heard.
// When the device does not open the game runs silently.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/backend/Backend.h"

namespace engine {

class SdlAudio : public AudioOutput {
  public:
    SdlAudio();  // starts opening the device
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() override;

    // Whether the device is open: false while it opens and when it could not be opened.
    bool open() const;

    void PlayOnce(const AudioClip& clip, float volume) override;
    void StartLoop(const void* player, const AudioClip& clip, float volume) override;
    void SetLoopVolume(const void* player, float volume) override;
    void StopLoop(const void* player) override;

    // Everything stops while the app is paused, and picks up again after.
    void SetPaused(bool paused);

  private:
    struct Mixer;
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };
    struct Converted {
        std::unique_ptr<Uint8[], void (*)(void*)> bytes{nullptr, SDL_free};
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    };
    // A clip by where its samples live and how many, so a new clip at an old address is never
    // taken for the old one.
    using ClipKey = std::tuple<const AudioClip*, const void*, std::size_t>;
    // A loop asked for while the device opens: the clip held (its samples are made, when they
    // are made on first use, by the opening thread), or a copy of a clip no one shares.
    struct Waiting {
        std::shared_ptr<const AudioClip> clip;
        std::vector<std::int16_t> copied;
        int sampleRate = 0;
        float volume = 1;
    };

    void Open();  // on the opening thread
    Mix_Chunk* ChunkFor(const ClipKey& key, const std::vector<std::int16_t>& samples,
                        int sampleRate);
    void Loop(const void* player, Mix_Chunk* chunk, float volume);

    mutable std::mutex mutex_;  // the opening thread's hand-over
    std::thread opener_;
    const Mixer* mix_ = nullptr;  // set once the device is open
    bool paused_ = false;
    int frequency_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 2;
    std::map<ClipKey, Converted> chunks_;
    std::map<const void*, int> loops_;  // player -> channel
    std::map<const void*, Waiting> waiting_;
};

}  // namespace engine
