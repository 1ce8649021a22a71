#include "Scripts/MusicBase.h"

#include "engine/World.h"

void MusicBase::Awake() {
    if (Instance && Instance != this && !Instance->gameObject().IsDestroyed()) {
        world().Destroy(gameObject());
        return;
    }
    Instance = this;
    if (!Music)
        if (auto* own = gameObject().GetComponent<engine::AudioSource>())
            Music = own->refAs<engine::AudioSource>();
    playerWasEnabled_ = Music && Music->enabled();
}

MusicBase::~MusicBase() {
    if (Instance == this) Instance = nullptr;
}

engine::AudioSource* MusicBase::Player() const {
    return gameObject().GetComponent<engine::AudioSource>();
}

void MusicBase::BackGround_Music_On_Off(bool IsOn) {
    if (!Music) return;
    Music->SetEnabled(IsOn);
    FollowPlayer();
}

void MusicBase::Update() {
    FollowPlayer();
}

void MusicBase::FollowPlayer() {
    engine::AudioSource* player = Music.get();
    if (!player) return;
    bool enabled = player->enabled();
    if (enabled && !playerWasEnabled_ && player->playOnAwake && !player->isPlaying())
        player->Play();
    playerWasEnabled_ = enabled;
}
