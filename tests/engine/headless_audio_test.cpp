// The headless back end records the sounds it is asked to play, for the driver to take; a run
// that never takes them keeps only the latest.
#include <gtest/gtest.h>

#include <string>

#include "engine/Audio.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace {

TEST(HeadlessAudio, ARunThatNeverTakesTheSoundsKeepsOnlyTheLatest) {
    engine::RecordingAudio audio;
    engine::AudioClip clip;
    constexpr int kPlayed = 20 * static_cast<int>(engine::RecordingAudio::kMaxPlayed) + 7;
    for (int i = 0; i < kPlayed; ++i) {
        clip.name = "clip " + std::to_string(i);
        if (i % 2)
            audio.PlayOnce(clip, 1.0f);
        else
            audio.StartLoop(&clip, clip, 0.5f);
    }
    const std::vector<engine::PlayedSound> taken = audio.Take();
    ASSERT_LE(taken.size(), engine::RecordingAudio::kMaxPlayed);
    ASSERT_GE(taken.size(), engine::RecordingAudio::kMaxPlayed / 2);
    // The latest, in order, none skipped.
    for (std::size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i].clip, "clip " + std::to_string(kPlayed - int(taken.size()) + int(i)));
    EXPECT_TRUE(audio.Take().empty());
    EXPECT_EQ(audio.Loops().size(), 1u);
}

}  // namespace
