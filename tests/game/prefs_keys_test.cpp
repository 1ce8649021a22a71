// The stored keys: first values, later starts, the switch toggles and the rewarded payout,
// with the exact order of writes and saves.
#include "Scripts/Prefs_Keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/GamePlay.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

// A store that keeps its values in a map and writes down every write and save, in order.
struct RecordingStore {
    // The transparent comparator lets find take a string_view without building a std::string
    // first.
    std::map<std::string, int, std::less<>> values;
    std::vector<std::string> ops;

    // An absent key reads as 0, just like a stored 0, so tests that must tell the two apart ask
    // HasKey.
    int GetInt(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? 0 : it->second;
    }
    // A write is logged even when the value does not change, so a redundant write shows up in ops
    // too.
    void SetInt(std::string_view key, int value) {
        values[std::string(key)] = value;
        ops.push_back(std::string(key) + "=" + std::to_string(value));
    }
    bool HasKey(std::string_view key) const { return values.find(key) != values.end(); }
    void Save() { ops.push_back("save"); }
};
// Checked at compile time: the recording store and the real one both satisfy the concept, so the
// same routines can be run against either.
static_assert(Prefs_Keys::Store<RecordingStore>);
static_assert(Prefs_Keys::Store<PreferenceStore>);

// Members are built in declaration order: the world needs the backend, and the two players are
// created in the world, so this order has to stay.
struct PrefsFixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0};
    World world{backend, WorldConfig::Quiet()};
    AudioSource& music = world.CreateObject("music").AddComponent<AudioSource>();
    AudioSource& sound = world.CreateObject("sound").AddComponent<AudioSource>();
    RecordingStore store;

    void SetUp() override {
        // Neither 0 nor 1, so a routine that touches a volume shows it.
        music.SetVolume(0.5f);
        sound.SetVolume(0.5f);
    }
};

// Values are saved under these texts. Changing one would make a value stored under the old text
// read as absent.
TEST(PrefsKeys, TheEightKeysAreTheStoredTexts) {
    std::vector<std::string> keys(Prefs_Keys::All.begin(), Prefs_Keys::All.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"FirstTimeUser", "Hint", "Reset", "Current_Level",
                                              "Music", "Sound", "HintScreen", "P"}));
}

TEST_F(PrefsFixture, FirstStartWritesEveryKeyAndSavesOnlyAfterTheSwitches) {
    Prefs_Keys::StartupDefaults(store, &music, &sound);

    // Each switch is followed by a save of its own, which also comes after the four writes before
    // "Music". No save follows "HintScreen" and "P" within this call.
    EXPECT_EQ(store.ops, (std::vector<std::string>{"FirstTimeUser=1", "Hint=3", "Reset=3",
                                                   "Current_Level=1", "Music=1", "save", "Sound=1",
                                                   "save", "HintScreen=0", "P=0"}));
    // An absent switch is written but its volume is left alone on this start.
    EXPECT_FLOAT_EQ(music.volume(), 0.5f);
    EXPECT_FLOAT_EQ(sound.volume(), 0.5f);
}

TEST_F(PrefsFixture, LaterStartWritesNothingAndSetsVolumesFromTheSwitches) {
    // "Music" 2 is not 1, so it counts as off.
    store.values = {{"FirstTimeUser", 7}, {"Hint", 0},  {"Reset", 5},      {"Current_Level", 41},
                    {"Music", 2},         {"Sound", 1}, {"HintScreen", 1}, {"P", 1}};
    auto before = store.values;

    Prefs_Keys::StartupDefaults(store, &music, &sound);

    // Presence decides, not the value: "FirstTimeUser" 7 still counts as a started game, and a
    // used-up "Hint" of 0 is not refilled to 3.
    EXPECT_TRUE(store.ops.empty());
    EXPECT_EQ(store.values, before);
    EXPECT_FLOAT_EQ(music.volume(), 0.0f);
    EXPECT_FLOAT_EQ(sound.volume(), 1.0f);
}

TEST_F(PrefsFixture, OnlyMissingKeysAreWrittenAndCountersAreNotReset) {
    // The first-run block is skipped as soon as "FirstTimeUser" exists, even with "Hint" gone.
    store.values = {
        {"FirstTimeUser", 1}, {"Reset", 2}, {"Current_Level", 9}, {"Music", 0}, {"P", 1}};

    Prefs_Keys::StartupDefaults(store, &music, &sound);

    // Of the missing keys, "Sound" brings its own save and "HintScreen" does not. "P" is already
    // stored as 1, so it is not written back to 0.
    EXPECT_EQ(store.ops, (std::vector<std::string>{"Sound=1", "save", "HintScreen=0"}));
    // The read of 0 below would also pass for a stored 0, so this check is what shows that nothing
    // was written.
    EXPECT_FALSE(store.HasKey("Hint"));
    EXPECT_EQ(store.GetInt("Hint"), 0);
    // "Music" was stored as 0, so its volume is set to 0. "Sound" was only written by this call,
    // so its player keeps the fixture's 0.5.
    EXPECT_FLOAT_EQ(music.volume(), 0.0f);
    EXPECT_FLOAT_EQ(sound.volume(), 0.5f);
}

TEST_F(PrefsFixture, MissingPlayersSkipOnlyTheVolumes) {
    // Both switches are stored, which is the path that sets volumes, so the null players are
    // really reached. With no switch to write, there is no save either.
    store.values = {{"FirstTimeUser", 1}, {"Music", 1}, {"Sound", 0}};
    Prefs_Keys::StartupDefaults(store, nullptr, nullptr);
    EXPECT_EQ(store.ops, (std::vector<std::string>{"HintScreen=0", "P=0"}));
}

TEST_F(PrefsFixture, SwitchToggleWritesTheOtherStateSetsTheVolumeAndSaves) {
    struct Case {
        // Empty means the key is not in the store at all, as opposed to a stored 0.
        std::optional<int> stored;
        int written;
        float volume;
    };
    for (const Case& c :
         {Case{1, 0, 0.0f}, Case{0, 1, 1.0f}, Case{2, 1, 1.0f}, Case{std::nullopt, 1, 1.0f}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // Clears both values and ops, so each case sees just the writes of its own toggle.
        store = {};
        if (c.stored) store.values["Music"] = *c.stored;
        // Without this reset the 1.0 left by the second case would let the third and fourth pass
        // even if the toggle set no volume.
        music.SetVolume(0.5f);

        // Only a stored 1 counts as on, so 2 and an absent key are treated as off and become 1.
        // The return value is the new state, not the old one.
        bool on = Prefs_Keys::ToggleSwitch(store, Prefs_Keys::Music, &music);

        EXPECT_EQ(on, c.written == 1);
        EXPECT_EQ(store.ops,
                  (std::vector<std::string>{"Music=" + std::to_string(c.written), "save"}));
        EXPECT_FLOAT_EQ(music.volume(), c.volume);
    }
}

TEST(PrefsPayout, EachSetFlagAddsOneWithItsOwnSaveResetFirst) {
    struct Case {
        bool reset, hint;
        std::vector<std::string> ops;
    };
    for (const Case& c : {Case{false, false, {}}, Case{true, false, {"Reset=4", "save"}},
                          Case{false, true, {"Hint=1", "save"}},
                          Case{true, true, {"Reset=4", "save", "Hint=1", "save"}}}) {
        SCOPED_TRACE(std::to_string(c.reset) + std::to_string(c.hint));
        RecordingStore store;
        store.values = {{"Reset", 3}, {"Hint", 0}};
        // Named variables, because PayOut changes the flags it is given.
        bool isResetreward = c.reset, isHint_reward = c.hint;

        Prefs_Keys::PayOut(store, isResetreward, isHint_reward);

        EXPECT_EQ(store.ops, c.ops);
        // A paid flag is cleared, so calling PayOut again with the same variables would not pay
        // the reward twice.
        EXPECT_FALSE(isResetreward);
        EXPECT_FALSE(isHint_reward);
    }  // A count at the largest 32-bit value stays there instead of wrapping round.
    // Both counts start at the limit. The capped value is still written and saved, so the sequence
    // of operations is the same as for a normal payout.
    RecordingStore store;
    store.values = {{"Reset", 2147483647}, {"Hint", 2147483647}};
    bool isResetreward = true, isHint_reward = true;
    Prefs_Keys::PayOut(store, isResetreward, isHint_reward);
    EXPECT_EQ(store.ops,
              (std::vector<std::string>{"Reset=2147483647", "save", "Hint=2147483647", "save"}));
}

TEST(PrefsDefaults, AFreshInstallIsDurableAfterItsFirstStart) {
    const testsupport::TempFolder folder("prefs-keys");
    auto file = folder / "prefs.db";
    {
        // The block ends the world's life before the file is opened again, so the second store can
        // only see what reached the file.
        HeadlessBackend backend;
        WorldConfig config = WorldConfig::Quiet();
        // Has to be set before the world is built from this config.
        config.prefsFile = file;
        World world{backend, config};
        GameObject& musicObject = world.CreateObject("Music");
        auto& musicPlayer = musicObject.AddComponent<AudioSource>();
        musicObject.AddComponent<MusicBase>();
        GameObject& soundObject = world.CreateObject("Sound");
        auto& soundPlayer = soundObject.AddComponent<AudioSource>();
        soundObject.AddComponent<SoundBase>();
        // Differs from both switch volumes, 0 and 1, so an untouched player can be told from one
        // that was set.
        musicPlayer.SetVolume(0.25f);
        soundPlayer.SetVolume(0.25f);

        LoadingManager::Startup_Defaults(world);
        // This start only wrote the switches, so the volume is still the one set above.
        EXPECT_FLOAT_EQ(musicPlayer.volume(), 0.25f);

        // The next start reads the switches it wrote.
        world.prefs().SetInt("Sound", 0);
        // Now both switches exist, so this call writes nothing and sets the volumes: "Music" 1
        // gives 1.0 and "Sound" 0 gives 0.0.
        LoadingManager::Startup_Defaults(world);
        EXPECT_FLOAT_EQ(musicPlayer.volume(), 1.0f);
        EXPECT_FLOAT_EQ(soundPlayer.volume(), 0.0f);
    }
    // The world's own log ended with the block, so the reopened store needs another.
    Log log;
    log.SetEcho(false);
    PreferenceStore reopened(file, log);
    // The list is expected in key order, not in the order of writing. "HintScreen", "P" and the
    // later "Sound" 0 were written with no explicit save after them, yet they must be in the file
    // once the world is gone.
    EXPECT_EQ(reopened.All(), (std::vector<std::pair<std::string, int>>{{"Current_Level", 1},
                                                                        {"FirstTimeUser", 1},
                                                                        {"Hint", 3},
                                                                        {"HintScreen", 0},
                                                                        {"Music", 1},
                                                                        {"P", 0},
                                                                        {"Reset", 3},
                                                                        {"Sound", 0}}));
}

}  // namespace
