#pragma once
// Sound output through SDL2_mixer: one-shots on free channels over whatever sounds, loops on a
// channel each. When the audio device does not open the game runs silently.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <tuple>

#include "engine/backend/Backend.h"

namespace engine {

class SdlAudio : public AudioOutput {
  public:
    SdlAudio();  // opens the device; check open()
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() override;

    bool open() const { return open_; }

    void PlayOnce(const AudioClip& clip, float volume) override;
    void StartLoop(const void* player, const AudioClip& clip, float volume) override;
    void SetLoopVolume(const void* player, float volume) override;
    void StopLoop(const void* player) override;

    // Everything stops while the app is paused, and picks up again after.
    void SetPaused(bool paused);

  private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };
    struct Converted {
        std::unique_ptr<Uint8[], void (*)(void*)> bytes{nullptr, SDL_free};
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);

    bool open_ = false;
    int frequency_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 2;
    // Keyed by where the clip's samples live and how many, so a new clip at an old address is
    // never taken for the old one.
    std::map<std::tuple<const AudioClip*, const void*, std::size_t>, Converted> chunks_;
    std::map<const void*, int> loops_;  // player -> channel
};

}  // namespace engine
