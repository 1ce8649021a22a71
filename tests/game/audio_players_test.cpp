// The music switch and the effect one-shots, as the headless back end hears them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "game/game_fixture.h"

using namespace engine;

namespace {

using game_test::Clip;

std::vector<std::string> Names(const std::vector<PlayedSound>& sounds) {
    std::vector<std::string> out;
    for (const auto& s : sounds) out.push_back(s.clip);
    return out;
}

struct AudioFixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0};
    World world{backend, WorldConfig::Quiet()};

    // The music object as a scene builds it: a looping play-on-awake player and the switch.
    MusicBase& AddMusic(const char* name = "Music") {
        GameObject& o = world.CreateObject(name);
        auto& player = o.AddComponent<AudioSource>();
        player.clip = Clip(std::string(name) + "_loop");
        player.loop = true;
        player.playOnAwake = true;
        auto& music = o.AddComponent<MusicBase>();
        return music;
    }
    SoundBase& AddSound(const char* name = "Sound") {
        GameObject& o = world.CreateObject(name);
        o.AddComponent<AudioSource>();
        auto& sound = o.AddComponent<SoundBase>();
        sound.Btnclick = Clip("Btnclick");
        sound.winsound = Clip("winsound");
        sound.gameover = Clip("gameover");
        return sound;
    }
    std::vector<PlayedSound> Loops() { return backend.audio().Loops(); }
};

TEST_F(AudioFixture, MusicSwitchStopsAndRestartsTheLoopWhateverItsVolume) {
    MusicBase& music = AddMusic();
    ASSERT_EQ(MusicBase::Instance, &music);
    ASSERT_TRUE(music.Music);
    EXPECT_EQ(music.Music.get(), music.Player());
    world.Step();
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_EQ(Loops()[0].clip, "Music_loop");

    music.BackGround_Music_On_Off(false);
    EXPECT_TRUE(Loops().empty());
    EXPECT_FALSE(music.Music->enabled());
    world.RunFrames(3);
    EXPECT_TRUE(Loops().empty());

    // The "Music" setting off: switching on plays the loop, silently.
    music.Player()->SetVolume(0.0f);
    music.BackGround_Music_On_Off(true);
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_FLOAT_EQ(Loops()[0].volume, 0.0f);
    // Turning the setting on makes it audible without another switch.
    music.Player()->SetVolume(1.0f);
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_FLOAT_EQ(Loops()[0].volume, 1.0f);

    // Switching on while already on does not start the loop over.
    backend.audio().Take();
    music.BackGround_Music_On_Off(true);
    world.Step();
    EXPECT_TRUE(backend.audio().Take().empty());
}

TEST_F(AudioFixture, APlayerEnabledDirectlySoundsAgainInTheSameFrame) {
    MusicBase& music = AddMusic();
    world.Step();
    music.Music->SetEnabled(false);  // as the time-out does
    EXPECT_TRUE(Loops().empty());
    world.Step();

    // As the home screen's Play button does: the player is enabled, not the switch.
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<ScreenFitCanvas>();
    GameObject& play = world.CreateObject("PlayBtn", &canvas.transform());
    play.AddComponent<Image>();
    play.AddComponent<Button>().AddListener([&] { music.Music->SetEnabled(true); });
    world.Step();
    EXPECT_TRUE(Loops().empty());

    backend.Press({960, 540});
    world.Step();
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_EQ(Loops()[0].clip, "Music_loop");
}

TEST_F(AudioFixture, EffectsAreOneShotsAtTheSoundVolume) {
    SoundBase& sound = AddSound();
    ASSERT_EQ(SoundBase::Instance, &sound);
    world.Step();

    // Two quick presses overlap: two clicks, no queue.
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    sound.Play(sound.winsound);
    auto played = backend.audio().Take();
    EXPECT_EQ(Names(played), (std::vector<std::string>{"Btnclick", "Btnclick", "winsound"}));
    for (const auto& p : played) {
        EXPECT_FALSE(p.looping);
        EXPECT_FLOAT_EQ(p.volume, 1.0f);
    }

    // "Sound" off: the call still happens and nothing is heard; on again affects the next one.
    sound.Player()->SetVolume(0.0f);
    SoundBase::PlayOnce(&SoundBase::gameover);
    sound.Player()->SetVolume(1.0f);
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    played = backend.audio().Take();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "gameover");
    EXPECT_FLOAT_EQ(played[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(played[1].volume, 1.0f);

    // A clip the scene left unset plays nothing.
    SoundBase::PlayOnce(&SoundBase::popup_Open);
    EXPECT_TRUE(backend.audio().Take().empty());
}

TEST_F(AudioFixture, ALaterCopyRemovesItsOwnObjectAndTheFirstKeepsPlaying) {
    MusicBase& music = AddMusic("Music");
    SoundBase& sound = AddSound("Sound");
    world.Step();

    MusicBase& music2 = AddMusic("Music2");
    SoundBase& sound2 = AddSound("Sound2");
    EXPECT_TRUE(music2.gameObject().IsDestroyed());
    EXPECT_TRUE(sound2.gameObject().IsDestroyed());
    EXPECT_EQ(MusicBase::Instance, &music);
    EXPECT_EQ(SoundBase::Instance, &sound);
    world.Step();
    EXPECT_EQ(world.FindIncludingInactive("Music2"), nullptr);
    EXPECT_EQ(world.FindIncludingInactive("Sound2"), nullptr);
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_EQ(Loops()[0].clip, "Music_loop");
    backend.audio().Take();
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    EXPECT_EQ(backend.audio().Take().size(), 1u);

    // Once the first is gone - even before the end of its frame - a new one takes its place.
    world.Destroy(music.gameObject());
    world.Destroy(sound.gameObject());
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    EXPECT_TRUE(backend.audio().Take().empty());
    MusicBase& music3 = AddMusic("Music3");
    SoundBase& sound3 = AddSound("Sound3");
    EXPECT_EQ(MusicBase::Instance, &music3);
    EXPECT_EQ(SoundBase::Instance, &sound3);
    world.Step();
    EXPECT_FALSE(music3.gameObject().IsDestroyed());
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_EQ(Loops()[0].clip, "Music3_loop");
}

}  // namespace

#include "scenes/Persistent.h"

namespace {

// Silent clips stand in for the synthesised ones one for one: same slot, same name, no samples.
TEST(ShellClipSets, SilentClipsNameEverySynthesisedOne) {
    const auto sounding = SynthesizeShellClips();
    const auto silent = SilentShellClips();
    for (const auto& [slot, name] : kShellClipNames) {
        const engine::ClipRef& made = (*sounding).*slot;
        const engine::ClipRef& quiet = (*silent).*slot;
        ASSERT_TRUE(made && quiet) << name;
        EXPECT_EQ(made->name, name);
        EXPECT_EQ(quiet->name, name);
        EXPECT_FALSE(made->Samples().empty()) << name;
        EXPECT_TRUE(quiet->Samples().empty()) << name;
        EXPECT_EQ(quiet->sampleRate, made->sampleRate) << name;
    }
}

}  // namespace
