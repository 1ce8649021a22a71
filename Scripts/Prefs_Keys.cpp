/*
 * Forwards to the toggle template; the explicit template argument keeps this overload from calling
 * itself.
 */
#include "Scripts/Prefs_Keys.h"

#include "engine/Prefs.h"

namespace Prefs_Keys {

bool ToggleSwitch(engine::PreferenceStore& store, std::string_view key,
                  engine::AudioSource* player) {
    return ToggleSwitch<engine::PreferenceStore>(store, key, player);
}

}  // namespace Prefs_Keys
