#include "Scripts/Timer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/Ads_Interface.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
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
    // A won level's offers and panels release the hold; its countdown must not run out later.
    if (won_) return;
    if (!IsTimerStop) {
        timeLeft -= world().time().deltaTime;
        // The time-out is found here, not scheduled: the frame driver must not rest past it.
        if (const float scale = world().time().timeScale; scale > 0 && timeLeft >= 0)
            world().LookAgainWithin(timeLeft / scale);
        // Without a level time there is no fraction to show.
        if (slider && timeleft1 != 0) slider->SetValue(timeLeft / timeleft1);
        SaySecondsLeft();
    }
    if (timeLeft < 0 && Once) {
        Once = false;
        TimeOut();
    }
}

void Timer::SaySecondsLeft() {
    // The bar shows a share; a listener is told the whole seconds left.
    if (!slider) return;
    auto* said = slider->gameObject().GetComponent<engine::Accessible>();
    if (!said) return;
    const int seconds = std::max(0, static_cast<int>(std::ceil(timeLeft)));
    if (seconds == saidSeconds_) return;
    saidSeconds_ = seconds;
    said->value = std::to_string(seconds);
}

void Timer::TimeOut() {
    timedOut_ = true;
    GameController* controller = GameController::instance;
    Popup_Steps(*this, controller ? &controller->Game_Over_Panel : nullptr,
                {Popup_Effect::Banner_Reload, [] { SoundBase::PlayOnce(&SoundBase::gameover); },
                 [] {
                     if (MusicBase* music = MusicBase::Instance)
                         if (music->Music) music->Music->SetEnabled(false);
                 },
                 [controller] {
                     if (GamePlay* board = GamePlay::Inst)
                         board->Set_Text_Cmplt(controller ? controller->Score : 0);
                 },
                 Popup_Effect::Fade_In});
    Invoke("Wait_Ads", 1.0f);
}

void Timer::Wait_Ads() {
    if (auto* ads = Ads_Interface::Current()) ads->InterstitialAdsShow(true);
}
