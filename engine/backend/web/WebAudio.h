#pragma once
// The game's clips through WebAudio: each clip becomes an audio buffer once, one-shots mix over
// whatever sounds, loops keep a voice per player. Browsers hold sound back until the player
// first touches the page; one-shots asked before then are dropped, loops start then.
#include <map>
#include <tuple>

#include "engine/backend/Backend.h"

namespace engine {

class WebAudio : public AudioOutput {
  public:
    void PlayOnce(const AudioClip& clip, float volume) override;
    void StartLoop(const void* player, const AudioClip& clip, float volume) override;
    void SetLoopVolume(const void* player, float volume) override;
    void StopLoop(const void* player) override;

    // Everything stops while the app is paused, and picks up again after.
    void SetPaused(bool paused);

  private:
    int BufferOf(const AudioClip& clip);

    // Keyed by where the clip's samples live and how many, so a new clip at an old address is
    // never taken for the old one.
    std::map<std::tuple<const AudioClip*, const void*, std::size_t>, int> buffers_;
    std::map<const void*, int> players_;  // player -> its number on the page
    int nextPlayer_ = 1;
};

}  // namespace engine
