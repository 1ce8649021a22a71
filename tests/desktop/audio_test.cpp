// Sound through SDL_mixer, whose device opens on a thread of its own while the game starts: a
// loop asked for before it is open sounds once it is, a clip made on first use is made once,
// and without a device every call is harmless.
#include "engine/Audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/backend/sdl/SdlAudio.h"
#include "support/TempFolder.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone(std::atomic<int>& made) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "tone";
    clip->sampleRate = 22050;
    clip->make = [&made] {
        ++made;
        std::vector<std::int16_t> samples(22050 / 4);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(8000 * std::sin(double(i) * 0.1));
        return samples;
    };
    return clip;
}

bool WaitUntilOpen(const engine::SdlAudio& audio) {
    for (int i = 0; i < 500 && !audio.open(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return audio.open();
}

// The disk driver writes what the device plays to a file.
class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    // How many of the samples written so far are not silence.
    std::size_t Heard() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::size_t loud = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::int16_t s;
            std::memcpy(&s, bytes.data() + i, 2);
            loud += std::abs(s) > 100;
        }
        return loud;
    }

    const testsupport::TempFolder folder_{"audio"};
    const std::filesystem::path file_ = folder_ / "played.raw";
};

TEST_F(SdlAudioTest, ALoopAskedForWhileTheDeviceOpensSoundsOnceItIsOpen) {
    std::atomic<int> made = 0;
    auto clip = Tone(made);
    const int player = 0;
    {
        engine::SdlAudio audio;
        // Asked for at once, as the music is in the first frame: the device may not be open.
        audio.StartLoop(&player, *clip, 1.0f);
        ASSERT_TRUE(WaitUntilOpen(audio));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_GT(Heard(), 1000u) << "the loop sounds";
        // A one-shot of the same clip uses the samples already made.
        audio.PlayOnce(*clip, 1.0f);
        audio.StopLoop(&player);
    }
    EXPECT_EQ(made, 1);
    SDL_Quit();
}

TEST_F(SdlAudioTest, WithoutADeviceTheCallsAreHarmless) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::atomic<int> made = 0;
    auto clip = Tone(made);
    const int player = 0;
    {
        engine::SdlAudio audio;
        audio.StartLoop(&player, *clip, 1.0f);
        audio.SetLoopVolume(&player, 0.5f);
        audio.SetPaused(true);
        audio.PlayOnce(*clip, 1.0f);
        audio.StopLoop(&player);
        audio.StartLoop(&player, *clip, 1.0f);
    }  // gone while it may still be trying
    EXPECT_EQ(made, 0) << "nothing is made for a device that never opened";
    SDL_Quit();
}

}  // namespace
