/*
 * Lets one music object live at a time, starts its player over when it is enabled again, and has
 * the stored setting followed every frame.
 */
#include "Scripts/MusicBase.h"

#include "engine/World.h"

void MusicBase::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        world().Destroy(gameObject());
        return;
    }
    if (!Music)
        if (auto* own = gameObject().GetComponent<engine::AudioSource>())
            Music = own->refAs<engine::AudioSource>();
    playerWasEnabled_ = Music && Music->enabled();
}

engine::AudioSource* MusicBase::Player() const {
    return gameObject().GetComponent<engine::AudioSource>();
}

void MusicBase::BackGround_Music_On_Off(bool IsOn) {
    if (!Music) return;
    Music->SetEnabled(IsOn);
    // Recorded at once, not at the next Update: with off and on in one frame, the off stores false
    // here, so the on still counts as a change.
    FollowPlayer();
}

void MusicBase::Update() {
    FollowPlayer();
    setting_.Follow(world().prefs(), Prefs_Keys::Music, Player());
}

void MusicBase::FollowPlayer() {
    engine::AudioSource* player = Music.get();
    if (!player) return;
    bool enabled = player->enabled();
    if (enabled && !playerWasEnabled_ && player->playOnAwake && !player->isPlaying())
        player->Play();
    playerWasEnabled_ = enabled;
}
