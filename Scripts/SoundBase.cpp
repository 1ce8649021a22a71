#include "Scripts/SoundBase.h"

#include "engine/World.h"

void SoundBase::Awake() {
    if (Instance && Instance != this && !Instance->gameObject().IsDestroyed()) {
        world().Destroy(gameObject());
        return;
    }
    Instance = this;
}

SoundBase::~SoundBase() {
    if (Instance == this) Instance = nullptr;
}

engine::AudioSource* SoundBase::Player() const {
    return gameObject().GetComponent<engine::AudioSource>();
}

void SoundBase::Play(const engine::ClipRef& clip) const {
    if (auto* player = Player()) player->PlayOneShot(clip);
}

void SoundBase::PlayOnce(engine::ClipRef SoundBase::*clip) {
    if (Instance && !Instance->gameObject().IsDestroyed()) Instance->Play(Instance->*clip);
}
