/*
 * Drives the home scene from the loading bar to the load of the "main" scene. MoveSlider advances
 * the bar while Update watches it and the start-up flag, then starts one of two endings. Both
 * endings set DDOL_Manager's IsLoading, start the cover's fade and let wait() switch the panels
 * behind it. The Play and Rate handlers act at once and leave the rest to steps invoked by name
 * after a short delay. The stored values P and HintScreen decide whether the privacy and hint
 * screens come up.
 */
#include "Scripts/LoadingManager.h"

#include "Scripts/Ads_Interface.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace {

constexpr float kLoadAnywayAt = 0.98f;
constexpr float kStartUpInterstitialAt = 0.78f;
constexpr float kLoadAnywayDelay = 0.2f;
constexpr double kLoadingSceneWait = 0.35;
constexpr float kPanelsSwitchDelay = 0.1f;
constexpr double kCoverShowWait = 0.1;
constexpr double kCoverHoldWait = 0.3;
constexpr float kCoverClearSeconds = 0.8f;
constexpr float kSceneLoadDelay = 0.3f;
constexpr float kHintScreenDelay = 0.2f;
constexpr float kAppOpenAgainDelay = 2.0f;

// Without a DDOL_Manager this reads as connected, so the bar still runs.
bool NoConnection() {
    return DDOL_Manager::Instance && DDOL_Manager::Instance->isPopup;
}

// Without a DDOL_Manager the start-up phase never counts as over, and only the nearly full bar can
// end the loading.
bool StartUpOver() {
    return DDOL_Manager::Instance && DDOL_Manager::Instance->isGameStart;
}

void SetShown(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* p = panel.get()) p->SetActive(shown);
}

void Banner(bool showAgain) {
    if (auto* ads = Ads_Interface::Current()) ads->DestroyAndLoadAgainBanner(showAgain, false);
}

void ClickAndMusicOn() {
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    if (auto* music = MusicBase::Instance) music->BackGround_Music_On_Off(true);
}

// A query value as it must travel in an address: unreserved characters as they are, every
// other byte escaped.
std::string QueryValue(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned so that c >> 4 stays within 0 to 15; a negative char would
    // index outside kHex. A space (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two
    // escapes.
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

LoadingManager::LoadingManager() {
    // Invoke finds these steps by their text, so each name here must match the string used at its
    // Invoke call.
    RegisterInvokable("LoadSceneAnyway", [this] { LoadSceneAnyway(); });
    RegisterInvokable("wait", [this] { wait(); });
    RegisterInvokable("waithint", [this] { waithint(); });
    RegisterInvokable("Wait_PlayBtn_Click", [this] { Wait_PlayBtn_Click(); });
    RegisterInvokable("Wait_RateBtn_Click", [this] { Wait_RateBtn_Click(); });
    RegisterInvokable("Wait_AppOpen", [this] { Wait_AppOpen(); });
}

void LoadingManager::Awake() {
    instance_.Claim(*this);
}

bool LoadingManager::Loading_Panel_Shown() {
    const LoadingManager* manager = instance;
    // The panel counts as shown only when its parents are active too, hence activeInHierarchy.
    if (!manager || manager->gameObject().IsDestroyed()) return false;
    const engine::GameObject* panel = manager->Loading_Panel.get();
    return panel && panel->activeInHierarchy();
}

// ---- scene start ----

void LoadingManager::Startup_Defaults(engine::World& world) {
    engine::AudioSource* music = MusicBase::Instance ? MusicBase::Instance->Player() : nullptr;
    engine::AudioSource* sound = SoundBase::Instance ? SoundBase::Instance->Player() : nullptr;
    // A first start writes several defaults: one transaction, one sync.
    engine::PreferenceStore::Batch batch(world.prefs());
    Prefs_Keys::StartupDefaults(world.prefs(), music, sound);
}

void LoadingManager::Start() {
    Startup_Defaults(world());

    const DDOL_Manager* ddol = DDOL_Manager::Instance;
    // IsLoading is set by both endings, so a later entry that finds it set goes straight to the
    // home panel and never starts the bar.
    if (ddol && ddol->IsLoading) {
        SetShown(Home_Panel, true);
        SetShown(Loading_Panel, false);
    } else {
        if (engine::ProgressBar* bar = slider.get()) {
            bar->minValue = 0;
            bar->maxValue = 1;
            bar->SetValue(0);
        }
        StartCoroutine(MoveSlider());
        SetShown(Loading_Panel, true);
        SetShown(Home_Panel, false);
    }
    SetShown(Hint_Panel, false);
    SetShown(Privacy_Screen, false);

    // The banner needs stored consent here, the same condition wait() applies.
    if (ddol && ddol->IsBannerFirstTime && world().prefs().GetInt(Prefs_Keys::P) != 0) Banner(true);
}

// ---- the loading bar ----

engine::Routine LoadingManager::MoveSlider() {
    // With a 0.08 s wait per step, t needs about 20 steps to reach 0.1, 25 more to 0.2 and 78 more
    // to 0.98, so a bar that is never halted takes roughly 10 s to trigger the fallback ending.
    // The step limit ends the routine even if nothing else does.
    for (int step = 0; step < kMaxSliderSteps; ++step) {
        // The bar halts under the no-connection panel, also when the connection went during
        // the step's wait (at a cold start the panel comes up only in the first frame).
        do {
            if (NoConnection()) co_await engine::Until([] { return !NoConnection(); });
            co_await engine::Wait(kSliderStepSeconds);
        } while (NoConnection());
        // A frozen bar still uses up steps, so the routine runs out by itself.
        if (IsSlider) continue;
        if (t < 0.1f)
            t += 0.005f;
        else if (t < 0.2f)
            t += 0.004f;
        else
            t += 0.01f;
        engine::ProgressBar* bar = slider.get();
        if (!bar) continue;
        bar->SetValue(t);
        // Asked again at each step from here on, so an interstitial that is not ready at 0.78 can
        // still show later.
        if (bar->value() >= kStartUpInterstitialAt) StartUpInterstitial();
    }
}

void LoadingManager::StartUpInterstitial() {
    Ads_Interface* ads = Ads_Interface::Current();
    if (!ads || !ads->OpenInt() || StartUpOver()) return;
    ads->StartUpInterstitialShow();
}

void LoadingManager::Update() {
    DDOL_Manager* ddol = DDOL_Manager::Instance;
    // Once IsLoading is set neither ending can start again; while the no-connection panel is up
    // both are held back.
    if (NoConnection() || (ddol && ddol->IsLoading)) return;
    const engine::ProgressBar* bar = slider.get();
    if (bar && bar->value() >= kLoadAnywayAt && !StartUpOver() && !isLoadAnyway) {
        isLoadAnyway = true;
        IsSlider = true;
        // If the start-up phase ends within this 0.2 s, the block below sets isstart and
        // LoadSceneAnyway returns without acting, so only one ending switches the panels.
        Invoke("LoadSceneAnyway", kLoadAnywayDelay);
    }
    if (StartUpOver() && !isstart) {
        isstart = true;
        IsSlider = true;
        StartCoroutine(Loading_Scene_Time());
    }
}

// ---- the end of loading ----

void LoadingManager::LoadSceneAnyway() {
    // The start-up phase ended in the meantime: its own end of loading runs instead.
    if (isstart) return;
    if (DDOL_Manager* ddol = DDOL_Manager::Instance) ddol->IsLoading = true;
    StartCoroutine(Panel_Fade());
    Invoke("wait", kPanelsSwitchDelay);
}

engine::Routine LoadingManager::Loading_Scene_Time() {
    co_await engine::Wait(kLoadingSceneWait);
    if (DDOL_Manager* ddol = DDOL_Manager::Instance) ddol->IsLoading = true;
    StartCoroutine(Panel_Fade());
    // The delay equals the cover's own wait of 0.1 s, so the panels change about when the cover
    // turns opaque.
    Invoke("wait", kPanelsSwitchDelay);
}

// The home panel comes up in both cases; without consent the privacy screen is shown as well.
void LoadingManager::wait() {
    const bool consent = world().prefs().GetInt(Prefs_Keys::P) != 0;
    if (consent) {
        SetShown(Home_Panel, true);
        SetShown(Loading_Panel, false);
        SetShown(Hint_Panel, false);
        SetShown(Privacy_Screen, false);
    } else {
        SetShown(Privacy_Screen, true);
        SetShown(Home_Panel, true);
        SetShown(Loading_Panel, false);
        SetShown(Hint_Panel, false);
    }
    // No banner while the privacy screen is up.
    Banner(consent);
}

// ---- the transition cover ----

engine::Routine LoadingManager::Panel_Fade() {
    // Timeline: opaque at 0.1 s, held until 0.4 s, then faded out by about 1.2 s. A panel switch
    // meant to stay hidden must fall between the first two times.
    co_await engine::Wait(kCoverShowWait);
    engine::CanvasGroup* cover = Back_Screen.get();
    if (!cover) co_return;
    cover->gameObject().SetActive(true);
    cover->alpha = 1.0f;
    co_await engine::Wait(kCoverHoldWait);
    // Looked up again because the cover may have been destroyed during the wait.
    cover = Back_Screen.get();
    if (!cover) co_return;
    engine::Ref<LoadingManager> self = refAs<LoadingManager>();
    world().tweens().ValueTo(gameObject(), cover->alpha, 0.0f, kCoverClearSeconds,
                             [self](float value) {
                                 if (LoadingManager* m = self.get())
                                     m->UpdateCanvasGroupAlpha(value);
                             });
}

void LoadingManager::UpdateCanvasGroupAlpha(float newValue) {
    engine::CanvasGroup* cover = Back_Screen.get();
    if (!cover) return;
    cover->alpha = newValue;
    // The fade ends on exactly 0, which switches the cover off; any value before that leaves it
    // active.
    if (cover->alpha == 0.0f) cover->gameObject().SetActive(false);
}

// ---- the privacy screen ----

void LoadingManager::Check_Toggle() {
    // Agree stays disabled when there is no check box, as well as when it is unticked.
    if (engine::Button* agree = Agree.get()) agree->interactable = toggle && toggle->isOn();
}

void LoadingManager::Privacy_Close() {
    world().prefs().SetInt(Prefs_Keys::P, 1);
    SetShown(Privacy_Screen, false);
    Banner(true);
}

// ---- Play, the hint screen and Rate ----

void LoadingManager::PlayBtn_Click() {
    Banner(false);
    ClickAndMusicOn();
    // The first press shows the hint screen and later ones load the game directly.
    if (world().prefs().GetInt(Prefs_Keys::HintScreen) != 0) {
        Invoke("Wait_PlayBtn_Click", kSceneLoadDelay);
        return;
    }
    StartCoroutine(Panel_Fade());
    // At 0.2 s the cover is opaque, so the switch to the hint panel is not seen.
    Invoke("waithint", kHintScreenDelay);
    world().prefs().SetInt(Prefs_Keys::HintScreen, 1);
}

void LoadingManager::waithint() {
    SetShown(Hint_Panel, true);
    SetShown(Privacy_Screen, false);
    SetShown(Home_Panel, false);
    SetShown(Loading_Panel, false);
}

void LoadingManager::Back_btn() {
    ClickAndMusicOn();
    Invoke("Wait_PlayBtn_Click", kSceneLoadDelay);
}

void LoadingManager::Wait_PlayBtn_Click() {
    world().LoadScene("main");
}

void LoadingManager::RateBtn_Click() {
    // No app-open ad when the player comes back from the store.
    if (auto* ads = Ads_Interface::Current()) ads->SetAdShowing(true);
    rateHoldsAppOpen_ = true;
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    Invoke("Wait_RateBtn_Click", kSceneLoadDelay);
}

std::string LoadingManager::StorePageAddress() const {
    return storeHost + "/store/apps/details?id=" + QueryValue(world().application().identifier);
}

void LoadingManager::Wait_RateBtn_Click() {
    if (storeHost.empty())
        world().log().Error("No store address is set: the store page cannot be opened.");
    else
        world().application().OpenURL(StorePageAddress());
    // Scheduled even when no address is set, because the hold on app-open ads must be released
    // either way.
    Invoke("Wait_AppOpen", kAppOpenAgainDelay);
}

void LoadingManager::Wait_AppOpen() {
    // Cleared first so that OnDestroy does not release the hold a second time.
    rateHoldsAppOpen_ = false;
    if (auto* ads = Ads_Interface::Current()) ads->SetAdShowing(false);
}

void LoadingManager::OnDestroy() {
    // Leaving the screen takes Rate's pending steps with it; the hold on app-open ads must not
    // outlive them, or no app-open ad would show for the rest of the run.
    if (rateHoldsAppOpen_) Wait_AppOpen();
}
