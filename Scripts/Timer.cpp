/*
 * Counts the level time down while the timer is not stopped and shows the remaining share on the
 * slider. Once time falls below zero, the time-out steps run a single time, ending with a
 * game-over fade and a delayed interstitial. Start arms that single run.
 */
#include "Scripts/Timer.h"

#include "Scripts/Ads_Interface.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "engine/Audio.h"
#include "engine/World.h"

Timer::Timer() {
    // Invoke finds the method by this string, so it must match the one in TimeOut.
    RegisterInvokable("Wait_Ads", [this] { Wait_Ads(); });
}

void Timer::Awake() {
    instance_.Claim(*this);
}

void Timer::Start() {
    Once = true;
}

void Timer::Update() {
    if (!IsTimerStop) {
        // With timeleft1 at 60 and 15 seconds left, the slider gets 0.25.
        timeLeft -= world().time().deltaTime;
        // Without a level time there is no fraction to show.
        if (slider && timeleft1 != 0) slider->SetValue(timeLeft / timeleft1);
    }
    if (timeLeft < 0 && Once) {
        // Cleared first, since timeLeft stays negative on later frames.
        Once = false;
        TimeOut();
    }
}

void Timer::TimeOut() {
    if (auto* ads = Ads_Interface::Current()) ads->DestroyAndLoadAgainBanner(true, false);
    SoundBase::PlayOnce(&SoundBase::gameover);
    if (MusicBase* music = MusicBase::Instance)
        if (music->Music) music->Music->SetEnabled(false);
    GameController* controller = GameController::instance;
    if (GamePlay* board = GamePlay::Inst) board->Set_Text_Cmplt(controller ? controller->Score : 0);
    if (DDOL_Manager* ddol = DDOL_Manager::Instance; ddol && controller)
        StartCoroutine(ddol->Fade_In_Pop_Up(controller->Game_Over_Panel));
    Invoke("Wait_Ads", 1.0f);
}

void Timer::Wait_Ads() {
    if (auto* ads = Ads_Interface::Current()) ads->InterstitialAdsShow(true);
}
