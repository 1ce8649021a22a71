#pragma once
// The level countdown: falls in game time unless held, drives the timer bar, and ends the level
// as lost the first time it is below zero. A level ends once: after a win the countdown stays
// held whatever a panel's button says, and after a time-out no win follows.
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "engine/Ui.h"

class Timer : public engine::Component {
  public:
    inline static Timer* Inst = nullptr;

    float timeLeft = 0;                       // seconds left in the level
    float timeleft1 = 0;                      // the level's full time
    engine::Ref<engine::ProgressBar> slider;  // given the fraction of time left
    bool Once = false;                        // the time-out sequence may still run
    bool IsTimerStop = false;                 // the countdown is held (popups set it)

    Timer();
    void Awake() override;
    void Start() override;
    void Update() override;

    // Asks the ad manager, when there is one, for an interstitial.
    void Wait_Ads();

    // The level was won: the countdown is held for the rest of this game screen.
    void Level_Won() { won_ = true; }
    // The countdown ran out and the level was lost.
    bool Timed_Out() const { return timedOut_; }

  private:
    void TimeOut();
    void SaySecondsLeft();

    int saidSeconds_ = -1;
    bool won_ = false;
    bool timedOut_ = false;

    engine::InstanceClaim<Timer> instance_{Inst};
};
