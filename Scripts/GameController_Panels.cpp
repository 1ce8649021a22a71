// The game screen's panel buttons and the two watch-an-ad offers. Every handler is a fixed list
// of the same few effects (Popup_Steps), in the order they happen.
#include <string_view>

#include "Scripts/Ads_Interface.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "engine/World.h"

namespace {

// A settings switch: the stored value, the player's volume and the off mark follow each other.
void Toggle_Switch(engine::World& world, std::string_view key, engine::AudioSource* player,
                   const engine::Ref<engine::GameObject>& offMark) {
    const bool on = Prefs_Keys::ToggleSwitch(world.prefs(), key, player);
    if (engine::GameObject* mark = offMark.get()) mark->SetActive(!on);
}

}  // namespace

bool GameController::Register_Panel_Steps() {
    RegisterInvokable("Wait_Ads", [this] { Wait_Ads(); });
    RegisterInvokable("Wait_Home_Scene", [this] { Wait_Home_Scene(); });
    RegisterInvokable("Wait_Main_Scene", [this] { Wait_Main_Scene(); });
    return true;
}

using E = Popup_Effect;

void GameController::Pause_Btn_Click() {
    Popup_Steps(*this, &Pause_Panel,
                {E::Banner_Reload, E::Music_Off, E::Click, E::Hold, E::Fade_In});
}

void GameController::Setting_Btn_Click() {
    Popup_Steps(*this, &Setting_Panel,
                {E::Banner_Reload, E::Hold, E::Music_Off, E::Click, E::Fade_In});
}

void GameController::Quit_Btn_Click() {
    DDOL_Manager* ddol = DDOL_Manager::Instance;
    Popup_Steps(*this, ddol ? &ddol->Exit_Panel : nullptr,
                {E::Banner_Reload, E::Interstitial, E::Hold, E::Music_Off, E::Click, E::Fade_In});
}

void GameController::Home_Btn_Click() {
    // The countdown runs on during the wait for the home screen.
    Popup_Steps(*this, nullptr,
                {E::Banner_Reload, E::Normal_Speed, E::Music_On, E::Click, E::Release});
    Invoke("Wait_Ads", 1.0f);
    Invoke("Wait_Home_Scene", 1.5f);
}

// Retry and Next leave the level alone: the new scene plays the stored "Current_Level".
void GameController::Retry_Btn_Click() {
    Popup_Steps(*this, nullptr, {E::Banner_Take_Down, E::Music_On, E::Click});
    Invoke("Wait_Ads", 1.0f);
    Invoke("Wait_Main_Scene", 1.5f);
}

void GameController::Next_Btn_Click() {
    Popup_Steps(*this, nullptr, {E::Banner_Take_Down, E::Music_On, E::Click});
    Invoke("Wait_Main_Scene", 1.5f);
}

void GameController::Resume_Btn_Click() {
    Popup_Steps(
        *this, &Pause_Panel,
        {E::Banner_Take_Down, E::Music_On, E::Click, E::Release, E::Fade_Out, E::Normal_Speed});
}

void GameController::Setting_Panel_Close_Click() {
    Popup_Steps(
        *this, &Setting_Panel,
        {E::Banner_Take_Down, E::Release, E::Set_IsResume, E::Music_On, E::Click, E::Fade_Out});
}

void GameController::Watch_Ads_Hint_Close_Click() {
    Close_Offer(WatchAdsForHint_Panel);
}

void GameController::Watch_Ads_Reset_Close_Click() {
    Close_Offer(WatchAdsForReset_Panel);
}

void GameController::Close_Offer(const engine::Ref<engine::GameObject>& panel) {
    Popup_Steps(*this, &panel,
                {E::Banner_Take_Down, E::Set_IsResume, E::Release, E::Music_On, E::Click,
                 E::Fade_Out, E::Normal_Speed});
}

// Without an armed rewarded ad the offer only closes. The payout flag stays set until a payout
// clears it, so an ad that never pays leaves it set for later offers.

void GameController::Watch_Ads_Hint_Click() {
    Accept_Offer(WatchAdsForHint_Panel, &GamePlay::isHint_reward);
}

void GameController::Watch_Ads_Reset_Click() {
    Accept_Offer(WatchAdsForReset_Panel, &GamePlay::isResetreward);
}

void GameController::Accept_Offer(const engine::Ref<engine::GameObject>& panel,
                                  bool GamePlay::*payoutFlag) {
    auto showRewarded = [payoutFlag] {
        if (auto* ads = Ads_Interface::Current(); ads && ads->RewardAdsLoaded()) {
            if (auto* board = GamePlay::Inst) board->*payoutFlag = true;
            ads->RewardAdsShow();
        }
    };
    Popup_Steps(*this, &panel,
                {E::Normal_Speed, E::Banner_Take_Down, E::Set_IsResume, E::Ad_Showing, E::Release,
                 E::Click, E::Music_On, showRewarded, E::Fade_Out});
}

// The click starts before the volume changes, so switching the sound off still clicks.

void GameController::Music_On_Off_Btn_Click() {
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    Toggle_Switch(world(), Prefs_Keys::Music,
                  MusicBase::Instance ? MusicBase::Instance->Player() : nullptr, Music_Off);
}

void GameController::Sound_On_Off_Btn_Click() {
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    Toggle_Switch(world(), Prefs_Keys::Sound,
                  SoundBase::Instance ? SoundBase::Instance->Player() : nullptr, Sound_Off);
}

void GameController::Wait_Ads() {
    if (auto* ads = Ads_Interface::Current()) ads->InterstitialAdsShow(true);
}

void GameController::Wait_Home_Scene() {
    world().LoadScene("home");
}

void GameController::Wait_Main_Scene() {
    world().LoadScene("main");
}
