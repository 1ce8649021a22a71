#pragma once
// The sound effects: six clips played as one-shots on the sound object's own player, whose
// volume carries the "Sound" setting.
#include "Scripts/Prefs_Keys.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"

class SoundBase : public engine::Component {
  public:
    inline static SoundBase* Instance = nullptr;

    engine::ClipRef Btnclick;          // button and tile click
    engine::ClipRef Butterfly_Flying;  // a matched pair flies off the board
    engine::ClipRef popup_Open;        // held, never played
    engine::ClipRef wrongMatch;        // held, never played
    engine::ClipRef winsound;          // level completed
    engine::ClipRef gameover;          // time ran out

    // The sound object's own player.
    engine::AudioSource* Player() const;
    // Starts the clip once over whatever already sounds on the player.
    void Play(const engine::ClipRef& clip) const;
    // The same through Instance, skipped while there is none:
    // SoundBase::PlayOnce(&SoundBase::Btnclick).
    static void PlayOnce(engine::ClipRef SoundBase::*clip);

    void Awake() override;
    void Update() override;

  private:
    Prefs_Keys::SwitchFollower setting_;  // "Sound" switched in another tab
    engine::InstanceClaim<SoundBase> instance_{Instance};
};
