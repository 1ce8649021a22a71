/*
 * Lets one sound object hold the shared instance, its player following the stored switch each
 * frame.
 */
#include "Scripts/SoundBase.h"

#include "engine/World.h"

void SoundBase::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        world().Destroy(gameObject());
        return;
    }
}

void SoundBase::Update() {
    setting_.Follow(world().prefs(), Prefs_Keys::Sound, Player());
}

engine::AudioSource* SoundBase::Player() const {
    return gameObject().GetComponent<engine::AudioSource>();
}

void SoundBase::Play(const engine::ClipRef& clip) const {
    if (auto* player = Player()) player->PlayOneShot(clip);
}

// The member pointer lets callers name a clip without an instance; it is resolved only after the
// checks pass.
void SoundBase::PlayOnce(engine::ClipRef SoundBase::*clip) {
    if (Instance && !Instance->gameObject().IsDestroyed()) Instance->Play(Instance->*clip);
}
