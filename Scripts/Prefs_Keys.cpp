#include "Scripts/Prefs_Keys.h"

#include "Scripts/GamePlay.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace Prefs_Keys {

void StartupDefaults(engine::World& world) {
    engine::AudioSource* music = MusicBase::Instance ? MusicBase::Instance->Player() : nullptr;
    engine::AudioSource* sound = SoundBase::Instance ? SoundBase::Instance->Player() : nullptr;
    StartupDefaults(world.prefs(), music, sound);
}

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
