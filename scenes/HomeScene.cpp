// "home": where the app starts. It builds the persistent objects, then the loading manager's
// screens: the loading panel with its bar, the home panel with Play and Rate, the privacy
// screen, the one-time hint screen and, over them all, the transition cover.
#include <algorithm>
#include <string>

#include "Scripts/Canvas_Scaler.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Notification_Manager.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "scenes/art/Artwork.h"

namespace {

using widgets::Child;
using widgets::FullScreen;
using widgets::kInk;
using widgets::kPrimary;
using widgets::Label;

constexpr engine::Color kHomeBackground{0.55f, 0.78f, 0.62f, 1};
constexpr engine::Color kPrivacyBackdrop{0.04f, 0.04f, 0.08f, 0.86f};
constexpr engine::Color kCover{0.10f, 0.12f, 0.10f, 1};
constexpr int kCaptionSize = 56;

using widgets::Bounce;

// A few butterflies around the title, drawn only with the artwork.
void TitleButterflies(engine::World& w, engine::GameObject& panel, widgets::Art art, float y) {
    if (!art || art->butterflies().size() < 4) return;
    const struct {
        int picture;
        engine::Vec3 at;
        float side, turn;
    } kAround[] = {{0, {-470, 70, 0}, 150, -18},
                   {5, {480, 90, 0}, 130, 16},
                   {14, {-330, -70, 0}, 90, 10},
                   {19, {350, -80, 0}, 100, -12}};
    for (const auto& b : kAround) {
        const std::size_t k =
            std::min(static_cast<std::size_t>(b.picture), art->butterflies().size() - 1);
        engine::Image* image =
            widgets::Picture(w, panel, "Butterfly" + std::to_string(b.picture + 1),
                             {b.at.x, y + b.at.y, 0}, {b.side, b.side}, art->butterflies()[k]);
        if (image) image->gameObject().transform().localRotationZ = b.turn;
    }
}

// The title: "Flitter" in white with a dark shadow behind it on the artwork, in ink without.
void Title(engine::World& w, engine::GameObject& panel, widgets::Art art, float y) {
    if (art)
        Label(w, panel, "Shadow", "Flitter", {6, y - 6, 0}, 140, {0.16f, 0.24f, 0.18f, 0.45f},
              true);
    Label(w, panel, "Title", "Flitter", {0, y, 0}, art ? 140 : 120, art ? widgets::kWhite : kInk,
          true);
    TitleButterflies(w, panel, art, y);
}

void BuildHome(engine::World& w, const SceneConfig& config) {
    const engine::ScreenSize screen = w.screen();
    const bool portrait = screen.height > screen.width;
    const widgets::Art art = config.art.get();

    auto& canvas = w.CreateObject("Home_Canvas");
    auto& scaler = canvas.AddComponent<engine::ScreenFitCanvas>();
    if (portrait) {
        // Following the height would leave a portrait phone too narrow a canvas for the cards:
        // follow a width that just holds the widest of them.
        scaler.referenceResolution = {1400, 1080};
        scaler.matchWidthOrHeight = 0;
    } else {
        canvas.AddComponent<Canvas_Scaler>();
    }
    scaler.Apply();
    const engine::Vec2 canvasSize = canvas.transform().size();
    const engine::SpriteRef background = art ? art->HomeBackground(canvasSize) : nullptr;
    auto screenPanel = [&](std::string name) -> engine::GameObject& {
        engine::GameObject& panel =
            FullScreen(w, canvas, std::move(name), art ? widgets::kWhite : kHomeBackground);
        if (art) panel.GetComponent<engine::Image>()->sprite = background;
        return panel;
    };
    auto button = [&](engine::GameObject& parent, std::string name, std::string caption,
                      engine::Vec3 at, engine::Vec2 size, art::Tone tone,
                      art::Icon icon) -> engine::Button& {
        return widgets::ArtButton(w, parent, std::move(name), std::move(caption), at, size, art,
                                  {tone, icon, widgets::IconAt::Left, kCaptionSize});
    };

    engine::GameObject& managerObject = w.CreateObject("LoadingManager", &canvas.transform());
    auto& manager = managerObject.AddComponent<LoadingManager>();
    manager.storeHost = config.storeHost;

    // ---- loading panel ----
    engine::GameObject& loading = screenPanel("Loading_Panel");
    Title(w, loading, art, 220);
    Label(w, loading, "Message", "Loading...", {0, -80, 0}, 48, kInk, art != nullptr);
    engine::ProgressBar& bar = widgets::Bar(Child(w, loading, "slider", {0, -180, 0}, {900, 44}),
                                            art, {0.85f, 0.85f, 0.80f, 1}, kPrimary);

    // ---- home panel ----
    engine::GameObject& home = screenPanel("Home_Panel");
    Title(w, home, art, 220);
    engine::Button& play = button(home, "PlayBtn", "Play", {0, -60, 0}, {420, 140},
                                  art::Tone::Primary, art::Icon::Play);
    engine::Button& rate =
        button(home, "RateBtn", "Rate", {0, -240, 0}, {420, 140}, art::Tone::Gold, art::Icon::Star);

    // ---- privacy screen (over the home panel) ----
    engine::GameObject& privacy = FullScreen(w, canvas, "Privacy_Screen", kPrivacyBackdrop);
    widgets::TitledCard(w, privacy, {0, 0, 0}, {1200, 760}, "Your privacy", art,
                        art::ColourOf(art::Tone::Plain));
    Label(w, privacy, "Message",
          "Ads keep the game free. Ad networks may use\nyour device's advertising id "
          "to pick them.",
          {0, 140, 0}, 36, kInk, false, widgets::kTwoLines);
    engine::Toggle& consent = widgets::CheckBox(
        w, privacy, "toggle", "I agree to the privacy policy", {-420, -40, 0}, 40, art);
    engine::Button& agree = button(privacy, "Agree", "Agree", {0, -230, 0}, {320, 120},
                                   art::Tone::Primary, art::Icon::Check);
    // Usable once the box is ticked.
    agree.interactable = false;

    // ---- hint screen ----
    engine::GameObject& hint = screenPanel("Hint_Panel");
    // Tall enough that the button sits inside the card's face, shadow and all.
    widgets::TitledCard(w, hint, {0, 20, 0}, {1300, 760}, "How to play", art,
                        art::ColourOf(art::Tone::Primary));
    Label(w, hint, "Message",
          "Tap two tiles with the same butterfly: they fly\naway when a line with at most one "
          "turn\njoins them through empty cells or around the\nboard. Clear the board before "
          "the time runs out.",
          {0, art ? 140.0f : 90.0f, 0}, 36, kInk, false, widgets::kTwoLines * 2);
    if (art && !art->tiles().empty()) {
        // Two tiles of one butterfly joined by a line with one turn, as a removal draws it.
        const engine::Vec3 left{-230, -105, 0}, right{230, -5, 0};
        engine::GameObject& line = w.CreateObject("Example_Line", &hint.transform());
        auto& path = line.AddComponent<engine::LineRenderer>();
        path.positions = {left, {left.x, right.y, 0}, right};
        path.startWidth = path.endWidth = 12;
        path.color = {1.00f, 0.80f, 0.20f, 0.95f};
        for (const engine::Vec3& at : {left, right})
            widgets::Picture(w, hint, "Example_Tile", at, {84, 84}, art->tiles()[2]);
    }
    engine::Button& back = button(hint, "Back_btn", "Let's go", {0, art ? -225.0f : -200.0f, 0},
                                  {420, 120}, art::Tone::Primary, art::Icon::Play);

    // ---- transition cover: shown over everything while it fades, never in the way of a press
    engine::GameObject& coverObject =
        FullScreen(w, canvas, "Back_Screen", art ? widgets::kWhite : kCover);
    coverObject.GetComponent<engine::Image>()->raycastTarget = false;
    if (art) coverObject.GetComponent<engine::Image>()->sprite = art->Cover(canvasSize);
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
        auto& reminder =
            w.CreateObject("Notification_Manager").AddComponent<Notification_Manager>();
        reminder.notifications = services.notifications;
        reminder.clock = services.wallClock;
    });
}
