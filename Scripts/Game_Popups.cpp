/*
 * Carries out a popup handler's steps in the order listed. Built-in effects go to the ad, music,
 * sound, timer and fade objects or to the clock of the owner's world, while the handler's own
 * functions run at their place in between. A fade is only started here, as a coroutine of the
 * owner, so the steps after it do not wait for its end.
 */
#include "Scripts/Game_Popups.h"

#include "Scripts/Ads_Interface.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Timer.h"
#include "engine/World.h"

namespace {

void Run(Popup_Effect effect, engine::Component& owner,
         const engine::Ref<engine::GameObject>* panel) {
    switch (effect) {
        case Popup_Effect::Banner_Reload:
        case Popup_Effect::Banner_Take_Down:
            if (auto* ads = Ads_Interface::Current())
                ads->DestroyAndLoadAgainBanner(effect == Popup_Effect::Banner_Reload, false);
            return;
        case Popup_Effect::Interstitial:
            if (auto* ads = Ads_Interface::Current()) ads->InterstitialAdsShow(true);
            return;
        case Popup_Effect::Ad_Showing:
            if (auto* ads = Ads_Interface::Current()) ads->SetAdShowing(true);
            return;
        case Popup_Effect::Music_Off:
        case Popup_Effect::Music_On:
            if (auto* music = MusicBase::Instance)
                music->BackGround_Music_On_Off(effect == Popup_Effect::Music_On);
            return;
        case Popup_Effect::Click:
            SoundBase::PlayOnce(&SoundBase::Btnclick);
            return;
        case Popup_Effect::Hold:
        case Popup_Effect::Release:
            // The flag does not count: after two Hold steps a single Release sets it to false.
            if (auto* timer = Timer::Inst) timer->IsTimerStop = effect == Popup_Effect::Hold;
            return;
        case Popup_Effect::Normal_Speed:
            owner.world().time().timeScale = 1.0f;
            return;
        case Popup_Effect::Set_IsResume:
            // Reaches only the bouncing button that came alive last (a popup's buttons come
            // alive when it first shows), which from then on restores normal speed at every
            // press.
            if (auto* bounce = Itween_Manager::instance) bounce->IsResume = true;
            return;
        case Popup_Effect::Fade_In:
        case Popup_Effect::Fade_Out:
            // The panel pointer is dereferenced as the routine is created, so null has to be ruled
            // out before either fade is called.
            if (auto* ddol = DDOL_Manager::Instance; ddol && panel)
                owner.StartCoroutine(effect == Popup_Effect::Fade_In
                                         ? ddol->Fade_In_Pop_Up(*panel)
                                         : ddol->Fade_Out_Pop_Up(*panel));
            return;
    }
}

}  // namespace

void Popup_Steps(engine::Component& owner, const engine::Ref<engine::GameObject>* panel,
                 std::initializer_list<Popup_Step> steps) {
    for (const Popup_Step& step : steps) {
        // A step holding an empty function is passed over, since calling one would throw
        // std::bad_function_call and lose the steps after it.
        if (const auto* effect = std::get_if<Popup_Effect>(&step))
            Run(*effect, owner, panel);
        else if (const auto& own = std::get<std::function<void()>>(step))
            own();
    }
}
