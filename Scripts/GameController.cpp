/*
 * Prepares the game screen and then redraws its selection, hint and score display every frame.
 * Start sizes the four highlight boxes once for the stored level and the screen shape. From then
 * on other code only changes the selected tiles, HINT or Score, and Update carries that state to
 * the screen. A box switched on or off elsewhere is therefore overridden at the next Update.
 */
#include "Scripts/GameController.h"

#include <string>

#include "Scripts/Ads_Interface.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/World.h"

namespace {

// Highlight sizes on tall screens, by level band.
engine::Vec2 TallHighlight(GamePlay::Band band) {
    switch (band) {
        case GamePlay::Band::Five_Eight:
            return {115, 190};
        case GamePlay::Band::Seven_Ten:
            return {90, 125};
        case GamePlay::Band::Nine_Twelve:
            return {80, 110};
        // Leaves the switch for the return below, which also serves as the fallback for a value
        // outside the enumerators.
        case GamePlay::Band::Ten_Fourteen:
            break;
    }
    return {65, 100};
}

void ShowAt(const engine::Ref<engine::GameObject>& box,
            const engine::Ref<engine::GameObject>& tile) {
    auto* b = box.get();
    if (!b) return;
    if (const auto* t = tile.get()) {
        b->SetActive(true);
        // Local coordinates are copied unconverted, so box and tile need parents that share one
        // coordinate frame.
        b->transform().localPosition = t->transform().localPosition;
    } else {
        b->SetActive(false);
    }
}

}  // namespace

GameController::GameController() = default;

void GameController::Awake() {
    instance_.Claim(*this);
}

void GameController::Start() {
    if (auto* ads = Ads_Interface::Current()) ads->DestroyAndLoadAgainBanner(false, false);

    for (const Game_Popup& popup : Game_Popups)
        Popup_Steps(*this, &(this->*popup.panel), {Popup_Effect::Fade_Out});

    if (auto* line = world().Find("Line")) {
        if (auto* renderer = line->GetComponent<engine::LineRenderer>())
            Line = renderer->refAs<engine::LineRenderer>();
    }
    HINT = false;
    HINT1 = false;
    if (auto* line = Line.get()) {
        line->startWidth = 20;
        line->endWidth = 20;
    }

    const GamePlay::Band band = GamePlay::BandOf(world().prefs().GetInt(Prefs_Keys::Current_Level));
    const auto screen = world().screen();
    engine::Vec2 size = TallHighlight(band);
    if (!GamePlay::IsTallScreen(screen.width, screen.height)) {
        // Other screens get square boxes. The last choice covers two bands: 9 x 12 and 10 x 14
        // both use L_26_Box here, while on a tall screen they differ, 80 by 110 against 65 by 100.
        const float side = band == GamePlay::Band::Five_Eight  ? L_4_Box
                           : band == GamePlay::Band::Seven_Ten ? L_5_Box
                                                               : L_26_Box;
        size = {side, side};
    }
    for (const auto* box : {&Blue1, &Blue2, &Hint1, &Hint2})
        if (auto* b = box->get()) b->transform().SetSize(size);
}

void GameController::SetOriginalPos() {
    // Only the scale is reset, the position stays, and with no first tile selected nothing
    // happens.
    if (auto* first = First_Clicked_Object.get())
        first->transform().localScale = engine::Vec3::One();
}

void GameController::Update() {
    ShowAt(Blue1, First_Clicked_Object);
    ShowAt(Blue2, Second_Clicked_Object);
    // Only visibility is set here; Hints has already placed both boxes on their tiles before it
    // raises HINT.
    for (const auto* box : {&Hint1, &Hint2})
        if (auto* b = box->get()) b->SetActive(HINT);
    // The button stays disabled while a hint is on show, so a press cannot spend another one.
    if (auto* button = Hint_Btn.get()) button->SetEnabled(!HINT);
    if (auto* board = GamePlay::Inst)
        if (auto* text = board->Score_Text.get()) text->text = "Score\n" + std::to_string(Score);
}
