#include "Scripts/Prefs_Keys.h"

#include "Scripts/GamePlay.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace Prefs_Keys {

bool ToggleSwitch(engine::PreferenceStore& store, std::string_view key,
                  engine::AudioSource* player) {
    return ToggleSwitch<engine::PreferenceStore>(store, key, player);
}

void PayOut(engine::PreferenceStore& store) {
    if (!GamePlay::Inst) return;
    PayOut(store, GamePlay::Inst->isResetreward, GamePlay::Inst->isHint_reward);
}

void PayOut(engine::World& world) {
    PayOut(world.prefs());
}

}  // namespace Prefs_Keys
