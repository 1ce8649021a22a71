// The game screen's panel buttons and the two watch-an-ad offers. Every handler is a fixed list
// of the same few effects, written in the order they happen.
#include <string_view>

#include "Scripts/Ads_Interface.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Timer.h"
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

void GameController::Banner_Call(bool showAgain) {
    if (auto* ads = Ads_Interface::Current()) ads->DestroyAndLoadAgainBanner(showAgain, false);
}

void GameController::Music_Switch(bool IsOn) {
    if (auto* music = MusicBase::Instance) music->BackGround_Music_On_Off(IsOn);
}

void GameController::Click_Sound() {
    SoundBase::PlayOnce(&SoundBase::Btnclick);
}

void GameController::Hold_Timer(bool held) {
    if (auto* timer = Timer::Inst) timer->IsTimerStop = held;
}

void GameController::Normal_Speed() {
    world().time().timeScale = 1.0f;
}

// Reaches only the bouncing button that came alive last (a popup's buttons come alive when it
// first shows), which from then on restores normal speed at every press.
void GameController::Set_IsResume() {
    if (auto* bounce = Itween_Manager::instance) bounce->IsResume = true;
}

void GameController::Fade_In_Panel(const engine::Ref<engine::GameObject>& panel) {
    if (auto* ddol = DDOL_Manager::Instance) StartCoroutine(ddol->Fade_In_Pop_Up(panel));
}

void GameController::Fade_Out_Panel(const engine::Ref<engine::GameObject>& panel) {
    if (auto* ddol = DDOL_Manager::Instance) StartCoroutine(ddol->Fade_Out_Pop_Up(panel));
}

void GameController::Pause_Btn_Click() {
    Banner_Call(true);
    Music_Switch(false);
    Click_Sound();
    Hold_Timer(true);
    Fade_In_Panel(Pause_Panel);
}

void GameController::Setting_Btn_Click() {
    Banner_Call(true);
    Hold_Timer(true);
    Music_Switch(false);
    Click_Sound();
    Fade_In_Panel(Setting_Panel);
}

void GameController::Quit_Btn_Click() {
    Banner_Call(true);
    if (auto* ads = Ads_Interface::Current()) ads->InterstitialAdsShow(true);
    Hold_Timer(true);
    Music_Switch(false);
    Click_Sound();
    if (auto* ddol = DDOL_Manager::Instance) Fade_In_Panel(ddol->Exit_Panel);
}

void GameController::Home_Btn_Click() {
    Banner_Call(true);
    Normal_Speed();
    Music_Switch(true);
    Click_Sound();
    // The countdown runs on during the wait for the home screen.
    Hold_Timer(false);
    Invoke("Wait_Ads", 1.0f);
    Invoke("Wait_Home_Scene", 1.5f);
}

// Retry and Next leave the level alone: the new scene plays the stored "Current_Level".
void GameController::Retry_Btn_Click() {
    Banner_Call(false);
    Music_Switch(true);
    Click_Sound();
    Invoke("Wait_Ads", 1.0f);
    Invoke("Wait_Main_Scene", 1.5f);
}

void GameController::Next_Btn_Click() {
    Banner_Call(false);
    Music_Switch(true);
    Click_Sound();
    Invoke("Wait_Main_Scene", 1.5f);
}

void GameController::Resume_Btn_Click() {
    Banner_Call(false);
    Music_Switch(true);
    Click_Sound();
    Hold_Timer(false);
    Fade_Out_Panel(Pause_Panel);
    Normal_Speed();
}

void GameController::Setting_Panel_Close_Click() {
    Banner_Call(false);
    Hold_Timer(false);
    Set_IsResume();
    Music_Switch(true);
    Click_Sound();
    Fade_Out_Panel(Setting_Panel);
}

void GameController::Watch_Ads_Hint_Close_Click() {
    Close_Offer(WatchAdsForHint_Panel);
}

void GameController::Watch_Ads_Reset_Close_Click() {
    Close_Offer(WatchAdsForReset_Panel);
}

void GameController::Close_Offer(const engine::Ref<engine::GameObject>& panel) {
    Banner_Call(false);
    Set_IsResume();
    Hold_Timer(false);
    Music_Switch(true);
    Click_Sound();
    Fade_Out_Panel(panel);
    Normal_Speed();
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
    Normal_Speed();
    Banner_Call(false);
    Set_IsResume();
    if (auto* ads = Ads_Interface::Current()) ads->SetAdShowing(true);
    Hold_Timer(false);
    Click_Sound();
    Music_Switch(true);
    if (auto* ads = Ads_Interface::Current(); ads && ads->RewardAdsLoaded()) {
        if (auto* board = GamePlay::Inst) board->*payoutFlag = true;
        ads->RewardAdsShow();
    }
    Fade_Out_Panel(panel);
}

// The click starts before the volume changes, so switching the sound off still clicks.

void GameController::Music_On_Off_Btn_Click() {
    Click_Sound();
    Toggle_Switch(world(), Prefs_Keys::Music,
                  MusicBase::Instance ? MusicBase::Instance->Player() : nullptr, Music_Off);
}

void GameController::Sound_On_Off_Btn_Click() {
    Click_Sound();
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
