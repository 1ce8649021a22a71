#pragma once
// The background music. Its player's volume carries the "Music" setting; enabling and
// disabling the player is the screens' pause switch for the music, independent of the volume.
#include "Scripts/Prefs_Keys.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"

class MusicBase : public engine::Component {
  public:
    inline static MusicBase* Instance = nullptr;

    // The player the switch enables and disables; the scene sets it to the object's own player
    // (Awake takes that one when it is left unset).
    engine::Ref<engine::AudioSource> Music;

    // Disabling stops the music; enabling lets it sound again.
    void BackGround_Music_On_Off(bool IsOn);

    // The music object's own player, whose volume the "Music" setting sets.
    engine::AudioSource* Player() const;

    void Awake() override;
    void Update() override;

  private:
    // A player that becomes enabled again starts its music over, as a play-on-awake player does;
    // it may have been enabled directly, so the change is also looked for every frame.
    void FollowPlayer();
    bool playerWasEnabled_ = false;
    Prefs_Keys::SwitchFollower setting_;  // "Music" switched in another tab

    engine::InstanceClaim<MusicBase> instance_{Instance};
};
