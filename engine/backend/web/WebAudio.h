#pragma once
// The game's clips through WebAudio: each clip becomes an audio buffer once, one-shots mix over
// whatever sounds, loops keep a voice per player. Browsers hold sound back until the player
// first touches the page; one-shots asked before then are dropped, loops start then.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/backend/Backend.h"

namespace engine {

class WebAudio : public AudioOutput {
  public:
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void PlayOnce(const AudioClip& clip, float volume) override;
    void StartLoop(const void* player, const AudioClip& clip, float volume) override;
    void SetLoopVolume(const void* player, float volume) override;
    void StopLoop(const void* player) override;

    // Everything stops while the app is paused, and picks up again after.
    void SetPaused(bool paused);

    // The page calls this once it is idle after its first frame, or at the player's first
    // touch if that comes sooner. Until then nothing is made: synthesising the music and
    // handing it to the page cost the first frame a good part of its time, for a sound no
    // browser plays before a touch.
    void MakeReady();

  private:
    struct Waiting {
        std::shared_ptr<const AudioClip> clip;
        std::vector<std::int16_t> copied;  // a clip nothing shares is copied at once
        int sampleRate = 0;
        float volume = 1;
    };

    int BufferOf(const AudioClip* clip, const std::vector<std::int16_t>& samples, int sampleRate);
    int PlayerNumber(const void* player);

    bool ready_ = false;
    // Keyed by where the clip's samples live and how many, so a new clip at an old address is
    // never taken for the old one.
    std::map<std::tuple<const AudioClip*, const void*, std::size_t>, int> buffers_;
    std::map<const void*, int> players_;      // player -> its number on the page
    std::map<const void*, Waiting> waiting_;  // loops asked for before MakeReady
    int nextPlayer_ = 1;
};

}  // namespace engine
