/*
 * Binds the switch toggle to the preference store and re-applies a stored switch's volume after
 * outside changes.
 */
#include "Scripts/Prefs_Keys.h"

#include "engine/Prefs.h"

namespace Prefs_Keys {

bool ToggleSwitch(engine::PreferenceStore& store, std::string_view key,
                  engine::AudioSource* player) {
    // The explicit template argument is needed: a plain call would pick this overload again and
    // recurse without end.
    return ToggleSwitch<engine::PreferenceStore>(store, key, player);
}

void SwitchFollower::Follow(const engine::PreferenceStore& store, std::string_view key,
                            engine::AudioSource* player) {
    const unsigned changes = store.ChangesFromOthers();
    if (changes == seen_) return;
    seen_ = changes;
    if (player && store.HasKey(key)) player->SetVolume(SwitchVolume(store.GetInt(key)));
}

}  // namespace Prefs_Keys
