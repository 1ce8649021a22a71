/*
 * Keeps one object alive across scenes that watches the connection, answers the back key, fades
 * pop-up panels and starts the push and metrics services late. Update compares the connection with
 * isPopup and turns Escape into ad calls and a fade-in of the exit panel, which both exit buttons
 * fade out again. Fades can overlap, so each has a number and claims its panel in fadeOwners_; a
 * fade that finds another number there stops.
 */
#include "Scripts/DDOL_Manager.h"

#include <algorithm>

#include "Scripts/Ads_Interface.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Timer.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace {

constexpr double kFadeDelay = 0.3;
constexpr float kFadeSpeed = 3.0f;  // fade units per second of frame time
constexpr engine::Color kBackdropDim{0, 0, 0, 200.0f / 255.0f};
constexpr engine::Color kBackdropClear{0, 0, 0, 0};

engine::Image* Backdrop(engine::GameObject& panel) {
    return panel.GetComponent<engine::Image>();
}

// A panel's content is its first child, which needs a CanvasGroup, while the backdrop is the Image
// on the panel itself. Where one is missing, the fade still runs and leaves that part unchanged.
engine::CanvasGroup* ContentGroup(engine::GameObject& panel) {
    if (panel.transform().childCount() == 0) return nullptr;
    return panel.transform().GetChild(0).gameObject().GetComponent<engine::CanvasGroup>();
}

float Opacity(engine::GameObject& panel) {
    auto* group = ContentGroup(panel);
    return group ? group->alpha : 0.0f;
}

void SetOpacity(engine::GameObject& panel, float alpha) {
    if (auto* group = ContentGroup(panel)) group->alpha = alpha;
}

void SetBackdrop(engine::GameObject& panel, engine::Color color) {
    if (auto* image = Backdrop(panel)) image->color = color;
}

void ReleaseTimerAndResumeMusic() {
    if (Timer::Inst) Timer::Inst->IsTimerStop = false;
    if (MusicBase::Instance) MusicBase::Instance->BackGround_Music_On_Off(true);
    SoundBase::PlayOnce(&SoundBase::Btnclick);
}

}  // namespace

void DDOL_Manager::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void DDOL_Manager::Start() {
    // This fade ends with the exit panel inactive, its content at opacity 0 and its backdrop
    // clear.
    if (Exit_Panel) StartCoroutine(Fade_Out_Pop_Up(Exit_Panel));
    StartCoroutine(OneSingnal_Init());
}

void DDOL_Manager::Update() {
    // Connectivity watch.
    const bool connected = engine::Online(world().application().internetReachability());
    // isPopup records the state last acted on, so the panel is switched only when the connection
    // changes and not on every frame.
    if (!connected && !isPopup) {
        isPopup = true;
        if (Internet_Panel) Internet_Panel->SetActive(true);
    } else if (connected && isPopup) {
        isPopup = false;
        if (Internet_Panel) Internet_Panel->SetActive(false);
    }

    // Back key, read as a level: every frame it is held repeats this.
    if (world().input().GetKey(engine::KeyCode::Escape)) {
        if (auto* ads = Ads_Interface::Current()) {
            ads->DestroyAndLoadAgainBanner(true, false);
            ads->InterstitialAdsShow(true);
        }
        // A held key starts a fade per frame. Each newer one takes the panel over and goes on from
        // the opacity already reached.
        StartCoroutine(Fade_In_Pop_Up(Exit_Panel));
    }
}

// The fades are built on static coroutines: everything they use is copied into the sequence
// when it is made, and the manager is read only through a weak reference.
engine::Routine DDOL_Manager::Fade_In_Pop_Up(engine::Ref<engine::GameObject> G) {
    // The number is drawn when the sequence is made, so no two fades of this manager share one.
    return Fade(refAs<DDOL_Manager>(), world(), fadeDuration, std::move(G), true, ++lastFade_);
}

engine::Routine DDOL_Manager::Fade_Out_Pop_Up(engine::Ref<engine::GameObject> G) {
    return Fade(refAs<DDOL_Manager>(), world(), fadeDuration, std::move(G), false, ++lastFade_);
}

// A fade's hold on its panel, given up when the fade ends or its sequence goes away.
struct Fade_Claim {
    engine::Ref<DDOL_Manager> manager;
    std::uint64_t panel;
    std::uint64_t fade;
    Fade_Claim(engine::Ref<DDOL_Manager> m, std::uint64_t p, std::uint64_t f)
        : manager(std::move(m)), panel(p), fade(f) {
        // Overwrites any earlier owner, whose next Held() then answers false.
        if (DDOL_Manager* d = manager.get()) d->fadeOwners_[panel] = fade;
    }
    // A copy's destructor would give up the claim while the original fade was still running.
    Fade_Claim(const Fade_Claim&) = delete;
    Fade_Claim& operator=(const Fade_Claim&) = delete;
    ~Fade_Claim() {
        DDOL_Manager* d = manager.get();
        if (!d) return;
        auto it = d->fadeOwners_.find(panel);
        // Erased only if the entry is still this fade's own: when fade 8 has taken over from fade
        // 7, the end of 7 finds 8 and leaves it in place.
        if (it != d->fadeOwners_.end() && it->second == fade) d->fadeOwners_.erase(it);
    }
    // Without a manager there is nobody to ask, and the fade runs on.
    bool Held() const {
        DDOL_Manager* d = manager.get();
        if (!d) return true;
        auto it = d->fadeOwners_.find(panel);
        return it != d->fadeOwners_.end() && it->second == fade;
    }
};

engine::Routine DDOL_Manager::Fade(engine::Ref<DDOL_Manager> self, engine::World& world,
                                   float duration, engine::Ref<engine::GameObject> G, bool fadeIn,
                                   std::uint64_t fade) {
    co_await engine::Wait(kFadeDelay);
    // The panel may have been destroyed during the delay. The claim is made only after it, so a
    // waiting fade does not disturb one that is already running.
    if (!G) co_return;
    const Fade_Claim claim(self, G->id(), fade);
    if (fadeIn) G->SetActive(true);
    float elapsedTime = 0;
    // Starting from the current opacity avoids a jump: a fade-out that takes over at 0.4 runs from
    // 0.4 down to 0.
    float startAlpha = Opacity(*G);
    float targetAlpha = fadeIn ? 1.0f : 0.0f;
    for (;;) {
        // Read again every frame, so a changed fadeDuration acts on a running fade; once the
        // manager is gone, the last value read stays in use.
        if (self) duration = self->fadeDuration;
        // A duration of 0 leaves the loop here, before the division below.
        if (!(elapsedTime < duration)) break;
        // With a duration of 1.5 and frames of 0.02 seconds, each frame adds 0.06, so the fade
        // takes about 25 frames, or half a second.
        elapsedTime += kFadeSpeed * world.time().deltaTime;
        float t = std::clamp(elapsedTime / duration, 0.0f, 1.0f);
        // A fade-in dims the backdrop from its first frame; a fade-out leaves it until the end.
        if (fadeIn) SetBackdrop(*G, kBackdropDim);
        SetOpacity(*G, startAlpha + (targetAlpha - startAlpha) * t);
        co_await engine::NextFrame();
        // Leaving here skips the final steps, so a fade-out that was overtaken cannot deactivate a
        // panel that is being faded in.
        if (!G || !claim.Held()) co_return;
    }
    // Sets the exact target, also when the loop ran no frame at all.
    SetOpacity(*G, targetAlpha);
    if (!fadeIn) {
        SetBackdrop(*G, kBackdropClear);
        G->SetActive(false);
    }
}

void DDOL_Manager::Exit_No_Btn_Click() {
    if (auto* ads = Ads_Interface::Current()) ads->DestroyAndLoadAgainBanner(false, false);
    ReleaseTimerAndResumeMusic();
    StartCoroutine(Fade_Out_Pop_Up(Exit_Panel));
}

void DDOL_Manager::Exit_Yes_Btn_Click() {
    ReleaseTimerAndResumeMusic();
    StartCoroutine(Fade_Out_Pop_Up(Exit_Panel));
    world().application().Quit();
}

// Push starts 60 seconds after the coroutine begins and metrics 10 seconds later. A missing
// service is skipped without stopping the sequence.
engine::Routine DDOL_Manager::OneSingnal_Init() {
    co_await engine::Wait(60);
    if (push) push->Initialize(pushAppId);
    co_await engine::Wait(10);
    if (appMetrica) appMetrica->SetEnabled(true);
}
