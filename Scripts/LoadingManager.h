#pragma once
// The "home" scene's screens: the loading panel with its bar, the home panel with Play and
// Rate, the privacy screen and the one-time hint screen, and the cover that hides their
// switches. The first entry of a run moves the bar while the ad layer starts; the loading ends
// when the start-up phase is over or the bar is nearly full, whichever comes first.
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "engine/Ui.h"

class LoadingManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Loading_Panel;
    engine::Ref<engine::GameObject> Home_Panel;
    engine::Ref<engine::GameObject> Hint_Panel;
    engine::Ref<engine::CanvasGroup> Back_Screen;  // the transition cover
    engine::Ref<engine::ProgressBar> slider;
    bool isstart = false;       // loading ends because the start-up phase is over
    bool isLoadAnyway = false;  // loading ends because the bar is nearly full
    bool IsSlider = false;      // the bar is frozen
    engine::Ref<engine::GameObject> Privacy_Screen;
    engine::Ref<engine::Button> Agree;
    engine::Ref<engine::Toggle> toggle;
    inline static LoadingManager* instance = nullptr;
    float t = 0;  // the bar's progress; it may run past the bar's maximum

    // Base address of the app store ("https://host[:port]"), set by the scene.
    std::string storeHost;

    LoadingManager();
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Buttons and the check box.
    void PlayBtn_Click();
    void RateBtn_Click();
    void Back_btn();
    void Check_Toggle();
    void Privacy_Close();

    // Delayed steps, run by name.
    void LoadSceneAnyway();
    void wait();
    void waithint();
    void Wait_PlayBtn_Click();
    void Wait_RateBtn_Click();
    void Wait_AppOpen();

    engine::Routine MoveSlider();
    engine::Routine Loading_Scene_Time();
    engine::Routine Panel_Fade();
    // The cover's opacity, from its fade.
    void UpdateCanvasGroupAlpha(float newValue);

    // The store details page of this app: storeHost + "/store/apps/details?id=" + package id.
    std::string StorePageAddress() const;

    // The stored keys' start-up defaults, with the players of MusicBase::Instance and
    // SoundBase::Instance (the objects' own players) when they exist. The loading screen runs
    // it first at each start; a run that starts on the game screen runs it itself.
    static void Startup_Defaults(engine::World& world);

    // Whether a loading screen exists and its loading panel is up (the ad manager asks).
    static bool Loading_Panel_Shown();

    static constexpr int kMaxSliderSteps = 205;
    static constexpr double kSliderStepSeconds = 0.08;

  private:
    void StartUpInterstitial();
    bool rateHoldsAppOpen_ = false;  // Rate set isAdShowing and Wait_AppOpen has not cleared it
    engine::InstanceClaim<LoadingManager> instance_{instance};
};
