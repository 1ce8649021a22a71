#pragma once
// The one object that lives for the whole run: the popup fades every screen uses, the
// connectivity watch with its no-connection panel, the back key with the exit confirmation,
// the late start of the push and analytics services, and the run-wide start-up flags.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "services/AppMetrica.h"
#include "services/PushService.h"

class DDOL_Manager : public engine::Component {
  public:
    inline static DDOL_Manager* Instance = nullptr;

    bool isPopup = false;            // no connection: the no-connection panel is up
    bool isGameStart = false;        // the start-up phase is over
    bool IsBannerFirstTime = false;  // the run's first interstitial has closed or failed to show
    engine::Ref<engine::GameObject> Exit_Panel;
    engine::Ref<engine::GameObject> Internet_Panel;
    bool IsLoading = false;  // the loading screen has finished its loading sequence this run
    engine::Ref<services::AppMetrica> appMetrica;

    // Set by the scene: the push service and the application id it is started with.
    std::shared_ptr<services::PushService> push;
    std::string pushAppId;

    // Fade sequences for a popup panel (its own picture is the backdrop, its first child
    // carries the content group's opacity), returned without running: the caller starts them
    // on its own timeline. A panel that goes away ends its fade.
    engine::Routine Fade_In_Pop_Up(engine::Ref<engine::GameObject> G);
    engine::Routine Fade_Out_Pop_Up(engine::Ref<engine::GameObject> G);
    engine::Routine Fade_In_Pop_Up(engine::GameObject& G) { return Fade_In_Pop_Up(G.ref()); }
    engine::Routine Fade_Out_Pop_Up(engine::GameObject& G) { return Fade_Out_Pop_Up(G.ref()); }

    void Exit_Yes_Btn_Click();
    void Exit_No_Btn_Click();

    // Push service at 60 s, analytics component at 70 s after the manager's scene starts.
    engine::Routine OneSingnal_Init();

    // A scene may preset the fade length before the first fade (the timings assume 1.0).
    void SetFadeDuration(float seconds) { fadeDuration = seconds; }
    float FadeDuration() const { return fadeDuration; }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    static engine::Routine Fade(engine::Ref<DDOL_Manager> self, engine::World& world,
                                float duration, engine::Ref<engine::GameObject> G, bool fadeIn,
                                std::uint64_t fade);
    float fadeDuration = 1.0f;
    // By panel: the newest fade that has passed its delay. An older fade of the same panel
    // stops there, so the panel a screen asked for last is what the player gets.
    std::unordered_map<std::uint64_t, std::uint64_t> fadeOwners_;
    std::uint64_t lastFade_ = 0;
    friend struct Fade_Claim;

    engine::InstanceClaim<DDOL_Manager> instance_{Instance};
};
