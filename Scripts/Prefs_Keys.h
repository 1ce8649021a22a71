#pragma once
// Everything the game keeps between runs: eight integer keys in the preference store, their
// first values (the start-up defaults routine), the two switch toggles and the rewarded payout.
// The save points are exactly the ones below; every other write waits for the next save.
//
// The routines are templates over the store so that a test can watch the order of writes and
// saves; the game uses the engine::PreferenceStore overloads.
#include <array>
#include <concepts>
#include <limits>
#include <string_view>

#include "engine/Audio.h"

namespace engine {
class PreferenceStore;
}  // namespace engine

namespace Prefs_Keys {

inline constexpr std::string_view FirstTimeUser =
    "FirstTimeUser";                                // presence only: defaults written
inline constexpr std::string_view Hint = "Hint";    // hints left
inline constexpr std::string_view Reset = "Reset";  // shuffles left
inline constexpr std::string_view Current_Level = "Current_Level";  // level played, from 1
inline constexpr std::string_view Music = "Music";                  // 1 on, anything else off
inline constexpr std::string_view Sound = "Sound";                  // 1 on, anything else off
inline constexpr std::string_view HintScreen = "HintScreen";        // non-zero: hint screen seen
inline constexpr std::string_view P = "P";  // non-zero: privacy consent given

inline constexpr std::array<std::string_view, 8> All{
    FirstTimeUser, Hint, Reset, Current_Level, Music, Sound, HintScreen, P};

template <class S>
concept Store = requires(S& s, std::string_view key, int value) {
    { s.GetInt(key) } -> std::convertible_to<int>;
    s.SetInt(key, value);
    { s.HasKey(key) } -> std::convertible_to<bool>;
    s.Save();
};

// A switch value as a player volume.
constexpr float SwitchVolume(int stored) {
    return stored == 1 ? 1.0f : 0.0f;
}

// Start-up defaults routine. Players may be null (their volume step is then skipped).
template <Store S>
void StartupDefaults(S& store, engine::AudioSource* musicPlayer, engine::AudioSource* soundPlayer) {
    // Where copies of the game share one storage (tabs), progress only moves on, counts spent
    // or earned in each all count, and a one-time flag once set stays set.
    if constexpr (requires { store.MergeAs(Hint, S::Merge::Count); }) {
        store.MergeAs(Current_Level, S::Merge::Highest);
        store.MergeAs(Hint, S::Merge::Count);
        store.MergeAs(Reset, S::Merge::Count);
        for (std::string_view flag : {FirstTimeUser, HintScreen, P})
            store.MergeAs(flag, S::Merge::Highest);
    }
    if (!store.HasKey(FirstTimeUser)) {
        // No save of their own: the "Music" default below makes them durable on a fresh install.
        store.SetInt(FirstTimeUser, 1);
        store.SetInt(Hint, 3);
        store.SetInt(Reset, 3);
        store.SetInt(Current_Level, 1);
    }
    auto applySwitch = [&store](std::string_view key, engine::AudioSource* player) {
        if (store.HasKey(key)) {
            float volume = SwitchVolume(store.GetInt(key));
            if (player) player->SetVolume(volume);
        } else {
            // The volume is left as it is on this start.
            store.SetInt(key, 1);
            store.Save();
        }
    };
    applySwitch(Music, musicPlayer);
    applySwitch(Sound, soundPlayer);
    if (!store.HasKey(HintScreen)) store.SetInt(HintScreen, 0);
    if (!store.HasKey(P)) store.SetInt(P, 0);
}

// The settings switches: 1 becomes 0 (volume 0.0), anything else becomes 1 (volume 1.0); then a
// save. Returns whether the switch is now on.
template <Store S>
bool ToggleSwitch(S& store, std::string_view key, engine::AudioSource* player) {
    bool on = store.GetInt(key) != 1;
    store.SetInt(key, on ? 1 : 0);
    if (player) player->SetVolume(on ? 1.0f : 0.0f);
    store.Save();
    return on;
}

// One more of a stored count, which stays at the largest 32-bit value rather than wrap round.
constexpr int OneMore(int count) {
    return count < std::numeric_limits<int>::max() ? count + 1 : count;
}

// A rewarded ad paid out: "Reset" first, then "Hint", each plus 1 with its own save, for each
// flag that is set; each paid flag is cleared. The ad manager pays with the board's flags.
template <Store S>
void PayOut(S& store, bool& isResetreward, bool& isHint_reward) {
    if (isResetreward) {
        store.SetInt(Reset, OneMore(store.GetInt(Reset)));
        store.Save();
        isResetreward = false;
    }
    if (isHint_reward) {
        store.SetInt(Hint, OneMore(store.GetInt(Hint)));
        store.Save();
        isHint_reward = false;
    }
}

// A switch's player follows the stored value when another copy of the game that shares the
// store (another tab) has changed it: each frame, it looks only after the store took such a
// change.
class SwitchFollower {
  public:
    void Follow(const engine::PreferenceStore& store, std::string_view key,
                engine::AudioSource* player);

  private:
    unsigned seen_ = 0;  // the store's count of others' changes when last looked
};

// The game's forms. The loading screen runs the start-up defaults with the live music and
// sound players (LoadingManager::Startup_Defaults).
bool ToggleSwitch(engine::PreferenceStore& store, std::string_view key,
                  engine::AudioSource* player);

}  // namespace Prefs_Keys
