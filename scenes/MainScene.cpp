// The game screen "main": the board builder with its board, the tile template, the pictures and
// their fly-away butterflies, the highlights and the connecting line, the counters and buttons
// of the left column, the timer bar, and the six popups.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Canvas_Scaler.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/NativeAdArea.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "scenes/art/Artwork.h"

namespace {

// Highlight side lengths on wide screens: 5 x 8, 7 x 10, and 9 x 12 / 10 x 14 boards.
constexpr float L_4_Box = 130;
constexpr float L_5_Box = 100;
constexpr float L_26_Box = 70;

// The board rectangle's insets from the screen as built; the board builder refits them for the
// screen shapes it knows. The left column carries the counters and buttons.
constexpr engine::Vec2 kBoardRectLowerLeft{500, 50};
constexpr engine::Vec2 kBoardRectUpperRight{-50, -50};
constexpr float kLeftColumnX = 250;
// On a portrait screen the column becomes a strip over the board.
constexpr float kStripY = 760;
constexpr float kPortraitBoardY = -160;

constexpr float kStartPosZ = 0;  // the placement cursor's depth

constexpr int kButterflyCount = 24;
constexpr int kPictureSize = 128;
constexpr int kButterflyPathCount = 4;
constexpr float kButterflySpeed = 600;  // canvas units per second

constexpr float kLineWidth = 20;

constexpr engine::Color kScreenColor{0.93f, 0.95f, 0.90f, 1};
constexpr engine::Color kTileColor{1, 1, 1, 1};
constexpr engine::Color kSelectColor{0.25f, 0.50f, 0.95f, 0.45f};
constexpr engine::Color kHintColor{1.00f, 0.80f, 0.20f, 0.50f};
constexpr engine::Color kLineColor{0.25f, 0.50f, 0.95f, 1};
// With the artwork the highlights are glowing frames in these tints.
constexpr engine::Color kSelectGlow{0.35f, 0.65f, 1.00f, 1};
constexpr engine::Color kHintGlow{1.00f, 0.80f, 0.20f, 1};
constexpr engine::Color kArtLineColor{1.00f, 0.92f, 0.45f, 0.95f};
using widgets::Child;
using widgets::kCard;
using widgets::kInk;
using widgets::kPrimary;
using widgets::kSecondary;
constexpr engine::Color kOffMark{0.80f, 0.15f, 0.15f, 1};

// Tile looks of the three animation states.
constexpr engine::AnimationLook kTileScale{0.9f, 0, 0, {1, 1, 1, 1}};
constexpr engine::AnimationLook kTileStop{1, 0, 0, {1, 1, 1, 1}};
constexpr engine::AnimationLook kTileHint{1, 0.08f, 2, {1, 1, 0.85f, 1}};
constexpr engine::AnimationLook kButterflyFlutter{1, 0.15f, 6, {1, 1, 1, 1}};

engine::SpriteRef Picture(std::string name, int width, int height) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(name);
    sprite->width = width;
    sprite->height = height;
    return sprite;
}

// An object of the left column: anchored to the screen's left edge, centred vertically; on a
// portrait screen `strip` places it in the strip over the board instead.
engine::GameObject& LeftColumn(engine::World& world, engine::GameObject& parent, std::string name,
                               engine::Vec2 at, engine::Vec2 size, bool portrait = false,
                               engine::Vec2 strip = {}) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent.transform());
    o.transform().anchorMin = o.transform().anchorMax =
        portrait ? engine::Vec2{0.5f, 0.5f} : engine::Vec2{0, 0.5f};
    const engine::Vec2 p = portrait ? strip : at;
    o.transform().localPosition = {p.x, p.y, 0};
    o.transform().SetSize(size);
    return o;
}

art::Scenery SceneryOf(GamePlay::Band band) {
    switch (band) {
        case GamePlay::Band::Five_Eight:
            return art::Scenery::Meadow;
        case GamePlay::Band::Seven_Ten:
            return art::Scenery::Sky;
        case GamePlay::Band::Nine_Twelve:
            return art::Scenery::Dusk;
        case GamePlay::Band::Ten_Fourteen:
            return art::Scenery::Night;
    }
    return art::Scenery::Meadow;
}

// The game screen's texts get room for two lines ("Stage\n7"); its captions are 44 high.
constexpr int kCaptionSize = 44;

engine::Text& Label(engine::World& world, engine::GameObject& parent, std::string name,
                    std::string text, engine::Vec3 at, int fontSize, engine::Color color = kInk,
                    bool bold = false) {
    return widgets::Label(world, parent, std::move(name), std::move(text), at, fontSize, color,
                          bold, widgets::kTwoLines);
}

// A popup: its own picture is the full-screen backdrop (it keeps presses from what lies
// beneath while it shows), its first child carries the content's opacity. Built hidden and
// transparent; the controller's start fades it out anyway.
using Popup = widgets::FadingPanel;

Popup BuildPopup(engine::World& world, engine::GameObject& root, std::string name,
                 std::string title, widgets::Art art, art::Rgb header,
                 engine::Vec2 cardSize = {960, 640}) {
    Popup popup = widgets::BuildFadingPanel(world, root, std::move(name));
    // A portrait canvas is twice as wide as a card: the cards grow to most of its width.
    const engine::ScreenSize screen = world.screen();
    if (screen.height > screen.width) popup.content.transform().localScale = {1.8f, 1.8f, 1};
    widgets::TitledCard(world, popup.content, {0, 0, 0}, cardSize, std::move(title), art, header);
    popup.panel.SetActive(false);
    return popup;
}

// Binds a handler of a component that may go away before the button does.
template <class T>
void Bind(engine::Button& button, T& component, void (T::*handler)()) {
    button.AddListener([target = component.template refAs<T>(), handler] {
        if (T* t = target.get()) (t->*handler)();
    });
}

using widgets::Bounce;

engine::GameObject& Highlight(engine::World& world, engine::GameObject& parent, std::string name,
                              engine::Color color) {
    engine::GameObject& o = Child(world, parent, std::move(name), {}, {100, 100});
    auto& image = o.AddComponent<engine::Image>();
    image.color = color;
    image.raycastTarget = false;  // the tile beneath must still take presses
    o.SetActive(false);
    return o;
}

// What a highlight says of the tile it is drawn over, to a listener.
void Marks(engine::GameObject& highlight, std::string state) {
    auto& mark = highlight.AddComponent<engine::Accessible>();
    mark.role = engine::AccessRole::Mark;
    mark.name = std::move(state);
}

// The board builder with its board, the highlights, the connecting line, the flying copies,
// the flight paths and the fly-away templates.
struct Board_Parts {
    GamePlay& gamePlay;
    engine::GameObject& rect;
    engine::GameObject& board;
    engine::GameObject &blue1, &blue2, &hint1, &hint2;
    engine::Image &forAnim1, &forAnim2;
    std::vector<engine::Ref<engine::WaypointPath>> allPaths;
    engine::GameObject& butterflyParent;
    std::vector<engine::SpriteRef> butterflies;
    std::vector<engine::Prefab> flyAway;
};

Board_Parts BuildBoard(engine::World& world, engine::GameObject& canvas, widgets::Art art,
                       bool portrait, art::Scenery scenery) {
    const engine::Vec2 canvasSize = canvas.transform().size();

    // Tiles show the butterfly on its card; the fly-away copies show it alone.
    std::vector<engine::SpriteRef> butterflies, flying;
    if (art) {
        butterflies = art->tiles();
        flying = art->butterflies();
        butterflies.resize(std::min<std::size_t>(butterflies.size(), kButterflyCount));
        flying.resize(butterflies.size());
    } else {
        for (int n = 1; n <= kButterflyCount; ++n) {
            auto picture = std::make_shared<engine::Sprite>(
                *Picture(std::to_string(n), kPictureSize, kPictureSize));
            picture->spokenName = art::SpokenButterflyName(n - 1);
            butterflies.push_back(std::move(picture));
        }
        flying = butterflies;
    }

    if (portrait) {
        // The screen's own background, since the board builder covers only the board's box.
        engine::GameObject& screenBack =
            world.CreateObject("Screen_Background", &canvas.transform());
        screenBack.transform().Stretch();
        auto& image = screenBack.AddComponent<engine::Image>();
        image.color = art ? widgets::kWhite : kScreenColor;
        if (art) image.sprite = art->ScreenBackground(scenery, canvasSize);
        image.raycastTarget = false;
    }

    // The board builder: child 0 the screen's background, child 1 the board rectangle. On a
    // portrait screen it keeps a landscape box, shifted so that the board sits in the middle.
    engine::GameObject& builder = world.CreateObject("GamePlay", &canvas.transform());
    if (portrait) {
        builder.transform().SetSize({1920, 1080});
        builder.transform().localPosition = {-(kBoardRectLowerLeft.x + kBoardRectUpperRight.x) / 2,
                                             kPortraitBoardY, 0};
    } else {
        builder.transform().Stretch();
    }
    auto& gamePlay = builder.AddComponent<GamePlay>();

    engine::GameObject& backdrop = world.CreateObject("Background", &builder.transform());
    backdrop.transform().Stretch();
    {
        auto& image = backdrop.AddComponent<engine::Image>();
        image.color = portrait ? engine::Color{0, 0, 0, 0} : art ? widgets::kWhite : kScreenColor;
        if (art && !portrait) image.sprite = art->ScreenBackground(scenery, canvasSize);
        image.raycastTarget = false;
    }

    engine::GameObject& rect = world.CreateObject("S", &builder.transform());
    rect.transform().Stretch();
    rect.transform().SetOffsets(kBoardRectLowerLeft, kBoardRectUpperRight);
    {
        auto& image = rect.AddComponent<engine::Image>();  // the band's board background
        image.raycastTarget = false;
    }

    engine::GameObject& board = world.CreateObject("Board", &rect.transform());
    board.transform().Stretch();

    // Over the tiles, in the board's own coordinates: highlights, line, flying copies, paths and
    // butterflies.
    engine::GameObject& overlay = world.CreateObject("Board_Overlay", &rect.transform());
    overlay.transform().Stretch();

    auto highlight = [&](std::string name, engine::Color plain, engine::Color glow) {
        engine::GameObject& o = Highlight(world, overlay, std::move(name), art ? glow : plain);
        if (art) o.GetComponent<engine::Image>()->sprite = art->GlowFrame();
        return std::ref(o);
    };
    engine::GameObject& blue1 = highlight("Blue1", kSelectColor, kSelectGlow);
    engine::GameObject& blue2 = highlight("Blue2", kSelectColor, kSelectGlow);
    engine::GameObject& hint1 = highlight("Hint1", kHintColor, kHintGlow);
    engine::GameObject& hint2 = highlight("Hint2", kHintColor, kHintGlow);
    for (engine::GameObject* o : {&blue1, &blue2}) Marks(*o, "selected");
    for (engine::GameObject* o : {&hint1, &hint2}) Marks(*o, "hinted");

    engine::GameObject& lineObject = world.CreateObject("Line", &overlay.transform());
    {
        auto& line = lineObject.AddComponent<engine::LineRenderer>();
        line.startWidth = kLineWidth;
        line.endWidth = kLineWidth;
        line.color = art ? kArtLineColor : kLineColor;
    }

    auto copyImage = [&](std::string name) -> engine::Image& {
        engine::GameObject& o = Child(world, overlay, std::move(name), {}, {100, 100});
        auto& image = o.AddComponent<engine::Image>();
        image.raycastTarget = false;
        image.preserveAspect = true;
        o.SetActive(false);
        return image;
    };
    engine::Image& forAnim1 = copyImage("ForAnim1");
    engine::Image& forAnim2 = copyImage("ForAnim2");

    // Flight paths in world coordinates, each starting at its own object's position and leaving
    // the screen upwards; the removal moves a path onto the released butterfly.
    engine::GameObject& paths = world.CreateObject("All_Path", &overlay.transform());
    paths.transform().Stretch();
    std::vector<engine::Ref<engine::WaypointPath>> allPaths;
    constexpr std::array<std::array<engine::Vec2, 3>, kButterflyPathCount> kFlights{{
        {{{160, 240}, {420, 620}, {900, 1300}}},
        {{{-180, 260}, {-420, 640}, {-900, 1300}}},
        {{{260, 60}, {700, 420}, {1400, 1100}}},
        {{{-60, 320}, {120, 700}, {-200, 1400}}},
    }};
    for (int k = 0; k < kButterflyPathCount; ++k) {
        engine::GameObject& o =
            world.CreateObject("Path" + std::to_string(k + 1), &paths.transform());
        auto& path = o.AddComponent<engine::WaypointPath>();
        path.points.push_back(o.transform().position());
        for (engine::Vec2 p : kFlights[static_cast<std::size_t>(k)])
            path.points.push_back(o.transform().TransformPoint({p.x, p.y, 0}));
        allPaths.push_back(path.refAs<engine::WaypointPath>());
    }

    engine::GameObject& butterflyParent = world.CreateObject("Butterflies", &overlay.transform());
    butterflyParent.transform().Stretch();

    // One fly-away template per picture, in the pictures' order.
    std::vector<engine::Prefab> flyAway;
    for (const engine::SpriteRef& picture : flying) {
        flyAway.push_back([picture](engine::GameObject& o) {
            o.transform().SetSize({90, 90});
            auto& image = o.AddComponent<engine::Image>();
            image.sprite = picture;
            image.raycastTarget = false;
            image.preserveAspect = true;
            auto& animator = o.AddComponent<engine::Animator>();
            animator.AddState("Fly", kButterflyFlutter);
            animator.Play("Fly");
            auto& follower = o.AddComponent<engine::PathFollower>();
            follower.speed = kButterflySpeed;
            follower.destroyAtEnd = true;
        });
    }
    return {gamePlay,
            rect,
            board,
            blue1,
            blue2,
            hint1,
            hint2,
            forAnim1,
            forAnim2,
            std::move(allPaths),
            butterflyParent,
            std::move(butterflies),
            std::move(flyAway)};
}

// The left column (a strip over the board on a portrait screen): the level and the score, the
// timer bar, the hint and shuffle buttons with their counters, pause and settings.
struct Left_Column_Parts {
    engine::Text &levelText, &scoreText;
    engine::GameObject& timerObject;
    engine::ProgressBar& slider;
    engine::Button& hintButton;
    engine::Text& hintCount;
    engine::Button& resetButton;
    engine::Text& resetCount;
    engine::Button &pauseButton, &settingButton;
};

Left_Column_Parts BuildLeftColumn(engine::World& world, engine::GameObject& canvas,
                                  widgets::Art art, bool portrait) {
    engine::GameObject& column = world.CreateObject("Left_Column", &canvas.transform());
    column.transform().Stretch();
    // Wide: a column within +-400 of the middle, as short as the widest screen allows.
    // Portrait: a strip of two rows over the board.
    const engine::Color textColor = art ? widgets::kWhite : kInk;
    if (art) {
        engine::GameObject& back =
            portrait ? LeftColumn(world, column, "Column_Back", {}, {1800, 420}, true, {0, kStripY})
                     : LeftColumn(world, column, "Column_Back", {kLeftColumnX, 0}, {440, 860});
        auto& image = back.AddComponent<engine::Image>();
        image.sprite = art->Panel(back.transform().size());
        image.color = widgets::kWhite;
        image.raycastTarget = false;
    }

    auto& levelText = LeftColumn(world, column, "Level_Text", {kLeftColumnX, 320}, {440, 120},
                                 portrait, {-620, kStripY + 100})
                          .AddComponent<engine::Text>();
    levelText.fontSize = 48;
    levelText.bold = true;
    levelText.color = textColor;
    auto& scoreText = LeftColumn(world, column, "Score_Text", {kLeftColumnX, 195}, {440, 120},
                                 portrait, {-620, kStripY - 90})
                          .AddComponent<engine::Text>();
    scoreText.fontSize = 40;
    scoreText.color = textColor;
    scoreText.text = "Score\n0";

    engine::GameObject& timerObject = LeftColumn(world, column, "Timer", {kLeftColumnX, 100},
                                                 {380, 36}, portrait, {0, kStripY + 130});
    auto& slider = widgets::Bar(timerObject, art, {0.85f, 0.85f, 0.80f, 1}, kPrimary);
    slider.minValue = 0;
    slider.maxValue = 1;
    slider.SetValue(1);
    {
        auto& said = timerObject.AddComponent<engine::Accessible>();
        said.role = engine::AccessRole::Timer;
        said.name = "Time left";
    }

    // A counter on a button's corner: a badge with the number.
    auto counter = [&](engine::GameObject& button, std::string name) -> engine::Text& {
        const engine::Vec2 size = button.transform().size();
        const engine::Vec3 corner{size.x * 0.5f - 22, size.y * 0.5f - 22, 0};
        widgets::Picture(world, button, "Badge", corner, {60, 60}, art ? art->Badge() : nullptr);
        engine::Text& text =
            widgets::Label(world, button, std::move(name), "", corner, 34, widgets::kWhite, true);
        text.transform().SetSize({60, 60});
        auto& said = text.gameObject().AddComponent<engine::Accessible>();
        said.name = "{} left";
        return text;
    };
    auto look = [](art::Tone tone, art::Icon icon) {
        return widgets::ButtonLook{tone, icon, widgets::IconAt::Top, widgets::kSmallSize};
    };

    engine::GameObject& hintObject =
        LeftColumn(world, column, "Hint_Btn", {kLeftColumnX - 100, -40}, {180, 150}, portrait,
                   {-140, kStripY - 40});
    engine::Button& hintButton = widgets::ArtButton(world, hintObject, art, "Hint",
                                                    look(art::Tone::Primary, art::Icon::Bulb));
    engine::Text& hintCount = counter(hintObject, "HintText");
    engine::GameObject& resetObject =
        LeftColumn(world, column, "Reset_Btn", {kLeftColumnX + 100, -40}, {180, 150}, portrait,
                   {100, kStripY - 40});
    engine::Button& resetButton = widgets::ArtButton(world, resetObject, art, "Shuffle",
                                                     look(art::Tone::Primary, art::Icon::Shuffle));
    engine::Text& resetCount = counter(resetObject, "ResetText");

    engine::GameObject& pauseObject =
        LeftColumn(world, column, "Pause_Btn", {kLeftColumnX - 100, -250}, {180, 130}, portrait,
                   {440, kStripY - 40});
    engine::Button& pauseButton = widgets::ArtButton(world, pauseObject, art, "Pause",
                                                     look(art::Tone::Secondary, art::Icon::Pause));
    engine::GameObject& settingObject =
        LeftColumn(world, column, "Setting_Btn", {kLeftColumnX + 100, -250}, {180, 130}, portrait,
                   {680, kStripY - 40});
    engine::Button& settingButton = widgets::ArtButton(world, settingObject, art, "Settings",
                                                       look(art::Tone::Secondary, art::Icon::Gear));
    return {levelText, scoreText,   timerObject, slider,      hintButton,
            hintCount, resetButton, resetCount,  pauseButton, settingButton};
}

// What a popup's card is built with: its buttons carry their handlers' names and are bound to
// them as they are made; the texts and marks it makes are handed to their owners.
struct Card_Context {
    engine::World& world;
    widgets::Art art;
    GameController& controller;
    GamePlay& gamePlay;

    engine::Button& Button(engine::GameObject& parent, std::string_view name, std::string caption,
                           engine::Vec3 at, art::Tone tone, art::Icon icon,
                           void (GameController::*handler)(),
                           engine::Vec2 size = {320, 120}) const {
        engine::Button& button =
            widgets::ArtButton(world, parent, std::string(name), std::move(caption), at, size, art,
                               {tone, icon, widgets::IconAt::Left, kCaptionSize});
        Bounce(button, controller, handler);
        return button;
    }
};

void Level_Complete_Card(const Card_Context& c, const Game_Popup&, engine::GameObject& content) {
    c.gamePlay.Stage1 =
        Label(c.world, content, "Stage1", "", {0, 170, 0}, 48, kInk, true).refAs<engine::Text>();
    c.gamePlay.Score1 = Label(c.world, content, "Score1", "", {0, 70, 0}, 48).refAs<engine::Text>();
    c.Button(content, "Next_Btn", "Next", {0, -100, 0}, art::Tone::Primary, art::Icon::Next,
             &GameController::Next_Btn_Click, {280, 120});
    c.Button(content, "Retry_Btn", "Retry", {-300, -100, 0}, art::Tone::Plain, art::Icon::Retry,
             &GameController::Retry_Btn_Click, {260, 120});
    c.Button(content, "Home_Btn", "Home", {300, -100, 0}, art::Tone::Plain, art::Icon::Home,
             &GameController::Home_Btn_Click, {260, 120});
    BuildNativeAdArea(c.world, content, -250);
}

void Game_Over_Card(const Card_Context& c, const Game_Popup&, engine::GameObject& content) {
    c.gamePlay.Stage =
        Label(c.world, content, "Stage", "", {0, 110, 0}, 44, kInk, true).refAs<engine::Text>();
    c.gamePlay.Score = Label(c.world, content, "Score", "", {0, 10, 0}, 44).refAs<engine::Text>();
    c.Button(content, "Retry_Btn", "Retry", {-200, -160, 0}, art::Tone::Primary, art::Icon::Retry,
             &GameController::Retry_Btn_Click);
    c.Button(content, "Home_Btn", "Home", {200, -160, 0}, art::Tone::Plain, art::Icon::Home,
             &GameController::Home_Btn_Click);
}

void Offer_Card(const Card_Context& c, const Game_Popup& popup, engine::GameObject& content,
                art::Icon icon, std::string message, void (GameController::*watch)(),
                void (GameController::*close)()) {
    if (engine::Image* picture = widgets::Picture(c.world, content, "Icon", {0, 120, 0}, {110, 110},
                                                  c.art ? c.art->IconOf(icon) : nullptr))
        picture->color = widgets::ColorOf(art::ColourOf(art::Tone::Gold));
    Label(c.world, content, "Message", std::move(message), {0, 10, 0}, 40);
    c.Button(content, popup.accept, "Watch", {-200, -160, 0}, art::Tone::Gold, art::Icon::Video,
             watch);
    c.Button(content, popup.back, "No, thanks", {210, -160, 0}, art::Tone::Plain, art::Icon::Close,
             close, {380, 120});
}

void Hint_Offer_Card(const Card_Context& c, const Game_Popup& popup, engine::GameObject& content) {
    Offer_Card(c, popup, content, art::Icon::Bulb, "Watch a video for one more hint?",
               &GameController::Watch_Ads_Hint_Click, &GameController::Watch_Ads_Hint_Close_Click);
}

void Reset_Offer_Card(const Card_Context& c, const Game_Popup& popup, engine::GameObject& content) {
    Offer_Card(c, popup, content, art::Icon::Shuffle, "Watch a video for one more shuffle?",
               &GameController::Watch_Ads_Reset_Click,
               &GameController::Watch_Ads_Reset_Close_Click);
}

void Pause_Card(const Card_Context& c, const Game_Popup& popup, engine::GameObject& content) {
    c.Button(content, popup.back, "Resume", {0, 60, 0}, art::Tone::Primary, art::Icon::Play,
             &GameController::Resume_Btn_Click, {400, 120});
    c.Button(content, "Home_Btn", "Home", {-200, -120, 0}, art::Tone::Plain, art::Icon::Home,
             &GameController::Home_Btn_Click);
    c.Button(content, "Quit_Btn", "Quit", {200, -120, 0}, art::Tone::Secondary, art::Icon::Exit,
             &GameController::Quit_Btn_Click);
}

void Settings_Card(const Card_Context& c, const Game_Popup& popup, engine::GameObject& content) {
    engine::Button& musicSwitch =
        c.Button(content, "Music_On_Off_Btn", "Music", {-200, 40, 0}, art::Tone::Primary,
                 art::Icon::Music, &GameController::Music_On_Off_Btn_Click);
    engine::Button& soundSwitch =
        c.Button(content, "Sound_On_Off_Btn", "Sound", {200, 40, 0}, art::Tone::Primary,
                 art::Icon::Sound, &GameController::Sound_On_Off_Btn_Click);
    // The off marks sit on the switches; the board builder and the switches share them. Each is
    // a slash over the switch's icon, clear of its caption.
    auto offMark = [&](engine::Button& on, std::string name) -> engine::GameObject& {
        const engine::Vec2 size = on.transform().size();
        engine::Vec3 at{-size.x / 2 + size.y * 0.5f, size.y * 0.035f, 0};
        for (engine::Transform* child : on.transform().children())
            if (child->gameObject().name() == "Icon") at = child->localPosition;
        engine::GameObject& mark =
            Child(c.world, on.gameObject(), std::move(name), at, {size.y * 0.72f, 10});
        mark.transform().localRotationZ = -45;
        auto& image = mark.AddComponent<engine::Image>();
        image.color = kOffMark;
        image.raycastTarget = false;
        mark.SetActive(false);
        return mark;
    };
    engine::GameObject& musicOff = offMark(musicSwitch, "MusicOff_icon");
    engine::GameObject& soundOff = offMark(soundSwitch, "SoundOff_icon");
    c.Button(content, popup.back, "Close", {0, -160, 0}, art::Tone::Secondary, art::Icon::Close,
             &GameController::Setting_Panel_Close_Click);
    c.gamePlay.SoundOff_icon = soundOff.ref();
    c.gamePlay.MusicOff_icon = musicOff.ref();
    c.controller.Music_Off = musicOff.ref();
    c.controller.Sound_Off = soundOff.ref();
}

// Each popup's card, in the table's order: its title, its header's tone, its size, its content.
struct Card {
    engine::Ref<engine::GameObject> GameController::*panel;
    const char* title;
    art::Tone header;
    engine::Vec2 size;
    void (*content)(const Card_Context&, const Game_Popup&, engine::GameObject&);
};
constexpr engine::Vec2 kCardSize{960, 640};
constexpr std::array<Card, Game_Popups.size()> kCards{{
    // Taller than the other cards: the native ad sits in it under the buttons.
    {&GameController::Level_Complete_Panel,
     "Well done!",
     art::Tone::Gold,
     {960, 780},
     Level_Complete_Card},
    {&GameController::Game_Over_Panel, "Time is up", art::Tone::Secondary, kCardSize,
     Game_Over_Card},
    {&GameController::WatchAdsForHint_Panel, "Out of hints", art::Tone::Plain, kCardSize,
     Hint_Offer_Card},
    {&GameController::WatchAdsForReset_Panel, "Out of shuffles", art::Tone::Plain, kCardSize,
     Reset_Offer_Card},
    {&GameController::Pause_Panel, "Paused", art::Tone::Plain, kCardSize, Pause_Card},
    {&GameController::Setting_Panel, "Settings", art::Tone::Plain, kCardSize, Settings_Card},
}};
static_assert(
    [] {
        for (std::size_t i = 0; i < Game_Popups.size(); ++i)
            if (kCards[i].panel != Game_Popups[i].panel) return false;
        return true;
    }(),
    "every popup of the table has its card, in the table's order");

// Popups last, so that they draw over everything.
void BuildPopups(const Card_Context& c, engine::GameObject& canvas) {
    for (std::size_t i = 0; i < Game_Popups.size(); ++i) {
        const Game_Popup& popup = Game_Popups[i];
        const Card& card = kCards[i];
        Popup built = BuildPopup(c.world, canvas, std::string(popup.name), card.title, c.art,
                                 art::ColourOf(card.header), card.size);
        card.content(c, popup, built.content);
        c.controller.*popup.panel = built.panel.ref();
    }
}

void BuildMain(engine::World& world, const SceneConfig& config) {
    const engine::ScreenSize screen = world.screen();
    const bool tall = GamePlay::IsTallScreen(screen.width, screen.height);
    const bool portrait = screen.height > screen.width;
    const widgets::Art art = config.art.get();
    const art::Scenery scenery =
        SceneryOf(GamePlay::BandOf(world.prefs().GetInt(Prefs_Keys::Current_Level)));

    // Root canvas: a 1920 x 1080 reference that follows the height on tall screens and the
    // width on wide ones; a portrait screen follows its width, so the board keeps its width.
    engine::GameObject& canvas = world.CreateObject("Canvas");
    auto& scaler = canvas.AddComponent<engine::ScreenFitCanvas>();
    scaler.referenceResolution = {1920, 1080};
    scaler.matchWidthOrHeight = tall && !portrait ? 1.0f : 0.0f;
    scaler.Apply();
    // Following the height would leave a portrait phone a canvas too narrow for the board.
    if (!portrait) canvas.AddComponent<Canvas_Scaler>();

    Board_Parts board = BuildBoard(world, canvas, art, portrait, scenery);
    const Left_Column_Parts column = BuildLeftColumn(world, canvas, art, portrait);

    engine::GameObject& controllerObject =
        world.CreateObject("GameController", &canvas.transform());
    auto& controller = controllerObject.AddComponent<GameController>();
    auto& timer = column.timerObject.AddComponent<Timer>();

    BuildPopups({world, art, controller, board.gamePlay}, canvas);

    // The wiring of the board builder, the controller and the timer.
    GamePlay& gamePlay = board.gamePlay;
    gamePlay.Tiles = [](engine::GameObject& tile) {
        auto& image = tile.AddComponent<engine::Image>();
        image.color = kTileColor;
        image.preserveAspect = true;
        auto& button = tile.AddComponent<engine::Button>();
        auto& animator = tile.AddComponent<engine::Animator>();
        animator.AddState("Tile_Scale", kTileScale);
        animator.AddState("Tile_Stop", kTileStop);
        animator.AddState("Tile_Hint", kTileHint);
        auto& handler = tile.AddComponent<Tile_Controller>();
        handler.Tiles = animator.refAs<engine::Animator>();
        Bind(button, handler, &Tile_Controller::Tile_Prefab_Click);
    };
    const engine::Vec2 boardSize{1370, 980};
    auto boardPicture = [&](std::string name, art::Scenery s) {
        return art ? art->BoardBackground(s, boardSize) : Picture(std::move(name), 1370, 980);
    };
    gamePlay.Five_eight = boardPicture("Five_eight", art::Scenery::Meadow);
    gamePlay.seven_ten = boardPicture("seven_ten", art::Scenery::Sky);
    gamePlay.nighen_twelve = boardPicture("nighen_twelve", art::Scenery::Dusk);
    gamePlay.ten_fourteen = boardPicture("ten_fourteen", art::Scenery::Night);
    gamePlay.Start_Pos = {0, 0, kStartPosZ};
    gamePlay.Board = board.board.ref();
    gamePlay.Butterfly_Sprites = board.butterflies;
    gamePlay.HintText = column.hintCount.refAs<engine::Text>();
    gamePlay.ResetText = column.resetCount.refAs<engine::Text>();
    gamePlay.Level_Text = column.levelText.refAs<engine::Text>();
    gamePlay.Score_Text = column.scoreText.refAs<engine::Text>();
    gamePlay.S = board.rect.ref();

    controller.Blue1 = board.blue1.ref();
    controller.Blue2 = board.blue2.ref();
    controller.Hint1 = board.hint1.ref();
    controller.Hint2 = board.hint2.ref();
    controller.Hint_Btn = column.hintButton.refAs<engine::Button>();
    controller.Reset_Btn = column.resetButton.refAs<engine::Button>();
    controller.L_4_Box = L_4_Box;
    controller.L_5_Box = L_5_Box;
    controller.L_26_Box = L_26_Box;
    controller.ForAnim1 = board.forAnim1.refAs<engine::Image>();
    controller.ForAnim2 = board.forAnim2.refAs<engine::Image>();
    controller.anim_Butter = std::move(board.flyAway);
    controller.Parent = board.butterflyParent.ref();
    controller.All_Path = std::move(board.allPaths);

    timer.slider = column.slider.refAs<engine::ProgressBar>();

    Bind(column.hintButton, controller, &GameController::OnClkHintBtn);
    Bind(column.resetButton, gamePlay, &GamePlay::SuffleCardButton);

    // The panel buttons bounce before they act; the hint and shuffle buttons act on the board
    // at once, like the tiles.
    Bounce(column.pauseButton, controller, &GameController::Pause_Btn_Click);
    Bounce(column.settingButton, controller, &GameController::Setting_Btn_Click);
}

}  // namespace

void RegisterMainScene(engine::World& world, const SceneConfig& config) {
    world.RegisterScene("main", [config](engine::World& w) { BuildMain(w, config); });
}
