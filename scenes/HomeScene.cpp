// "home": where the app starts. It builds the persistent objects, then the loading manager's
// screens: the loading panel with its bar, the home panel with Play and Rate, the privacy
// screen, the one-time hint screen and, over them all, the transition cover.
#include <string>

#include "Scripts/Canvas_Scaler.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/LoadingManager.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"

namespace {

using widgets::Child;
using widgets::FullScreen;
using widgets::kCard;
using widgets::kInk;
using widgets::kPrimary;
using widgets::kSecondary;
using widgets::Label;
using widgets::PanelButton;

constexpr engine::Color kHomeBackground{0.55f, 0.78f, 0.62f, 1};
constexpr engine::Color kPrivacyBackdrop{0.04f, 0.04f, 0.08f, 0.86f};
constexpr engine::Color kCover{0.10f, 0.12f, 0.10f, 1};
constexpr int kCaptionSize = 56;

// The action of a bouncing button: a handler of the loading manager, which may go first.
void Bounce(engine::Button& button, LoadingManager& manager, void (LoadingManager::*handler)()) {
    auto& bounce = button.gameObject().AddComponent<Itween_Manager>();
    bounce.Btn.push_back([target = manager.refAs<LoadingManager>(), handler] {
        if (LoadingManager* m = target.get()) (m->*handler)();
    });
}

void BuildHome(engine::World& w, const SceneConfig& config) {
    auto& canvas = w.CreateObject("Home_Canvas");
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<Canvas_Scaler>();

    engine::GameObject& managerObject = w.CreateObject("LoadingManager", &canvas.transform());
    auto& manager = managerObject.AddComponent<LoadingManager>();
    manager.storeHost = config.storeHost;

    // ---- loading panel ----
    engine::GameObject& loading = FullScreen(w, canvas, "Loading_Panel", kHomeBackground);
    Label(w, loading, "Title", "Flitter", {0, 220, 0}, 120, kInk, true);
    Label(w, loading, "Message", "Loading...", {0, -80, 0}, 48, kInk);
    engine::ProgressBar& bar = widgets::Bar(Child(w, loading, "slider", {0, -180, 0}, {900, 40}),
                                            nullptr, {0.85f, 0.85f, 0.80f, 1}, kPrimary);

    // ---- home panel ----
    engine::GameObject& home = FullScreen(w, canvas, "Home_Panel", kHomeBackground);
    Label(w, home, "Title", "Flitter", {0, 220, 0}, 120, kInk, true);
    engine::Button& play =
        PanelButton(w, home, "PlayBtn", "Play", {0, -60, 0}, kPrimary, kCaptionSize);
    engine::Button& rate =
        PanelButton(w, home, "RateBtn", "Rate", {0, -240, 0}, kSecondary, kCaptionSize);

    // ---- privacy screen (over the home panel) ----
    engine::GameObject& privacy = FullScreen(w, canvas, "Privacy_Screen", kPrivacyBackdrop);
    Child(w, privacy, "Card", {0, 0, 0}, {1200, 760}).AddComponent<engine::Image>().color = kCard;
    Label(w, privacy, "Title", "Your privacy", {0, 280, 0}, 64, kInk, true);
    Label(w, privacy, "Message",
          "Ads keep the game free. Ad networks may use\nyour device's advertising id "
          "to pick them.",
          {0, 140, 0}, 36, kInk, false, widgets::kTwoLines);
    engine::Toggle& consent = widgets::CheckBox(
        w, privacy, "toggle", "I agree to the privacy policy", {-420, -40, 0}, 40);
    engine::Button& agree =
        PanelButton(w, privacy, "Agree", "Agree", {0, -230, 0}, kPrimary, kCaptionSize);
    // Usable once the box is ticked.
    agree.interactable = false;

    // ---- hint screen ----
    engine::GameObject& hint = FullScreen(w, canvas, "Hint_Panel", kHomeBackground);
    Child(w, hint, "Card", {0, 40, 0}, {1300, 700}).AddComponent<engine::Image>().color = kCard;
    Label(w, hint, "Title", "How to play", {0, 300, 0}, 64, kInk, true);
    Label(w, hint, "Message",
          "Tap two tiles with the same butterfly: they fly\naway when a line with at most one "
          "turn\njoins them through empty cells or around the\nboard. Clear the board before "
          "the time runs out.",
          {0, 90, 0}, 36, kInk, false, widgets::kTwoLines * 2);
    engine::Button& back =
        PanelButton(w, hint, "Back_btn", "Let's go", {0, -200, 0}, kPrimary, kCaptionSize);

    // ---- transition cover: shown over everything while it fades, never in the way of a press
    engine::GameObject& coverObject = FullScreen(w, canvas, "Back_Screen", kCover);
    coverObject.GetComponent<engine::Image>()->raycastTarget = false;
    auto& cover = coverObject.AddComponent<engine::CanvasGroup>();
    cover.blocksRaycasts = false;
    cover.alpha = 0;
    coverObject.SetActive(false);

    // As a first run starts; the manager's start sets them for this entry.
    home.SetActive(false);
    privacy.SetActive(false);
    hint.SetActive(false);

    // ---- wiring ----
    manager.Loading_Panel = loading.ref();
    manager.Home_Panel = home.ref();
    manager.Hint_Panel = hint.ref();
    manager.Back_Screen = cover.refAs<engine::CanvasGroup>();
    manager.slider = bar.refAs<engine::ProgressBar>();
    manager.Privacy_Screen = privacy.ref();
    manager.Agree = agree.refAs<engine::Button>();
    manager.toggle = consent.refAs<engine::Toggle>();

    Bounce(play, manager, &LoadingManager::PlayBtn_Click);
    Bounce(rate, manager, &LoadingManager::RateBtn_Click);
    Bounce(agree, manager, &LoadingManager::Privacy_Close);
    Bounce(back, manager, &LoadingManager::Back_btn);
    consent.AddListener([target = manager.refAs<LoadingManager>()](bool) {
        if (LoadingManager* m = target.get()) m->Check_Toggle();
    });
}

}  // namespace

void RegisterHomeScene(engine::World& world, const SceneConfig& config,
                       const PersistentServices& services) {
    world.RegisterScene("home", [config, services](engine::World& w) {
        // First, so that the manager's start finds the persistent players awake.
        BuildPersistent(w, config, services);
        BuildHome(w, config);
    });
}
