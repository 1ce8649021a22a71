/*
 * Sets up a level's board and keeps it current. Start turns the stored level into a band, which
 * with the screen shape selects the grid, layout, picture range and time. CreateBoard then places
 * the tiles and collects one picture per two tiles, My_insert_Buterfly repeats that list until it
 * covers the board, and Suffle_Card_Positions deals it out, so these three must run in that order.
 * CardToSet and CardsOriginalSprite are matched by index, as are the two AvailabeCardOnBoard lists
 * that the reset button reshuffles. Update refreshes the labels each frame and holds the tiles in
 * their rest animation while no first tile is selected.
 */
#include "Scripts/GamePlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Scripts/GameController.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/Numbers.h"
#include "engine/World.h"

namespace {

using Band = GamePlay::Band;

// The row, column, layout and background tables are indexed by this number, so their entries must
// stay in the order of the enumerators.
constexpr int Index(Band band) {
    return static_cast<int>(band);
}

// Where the grid starts and how it steps, by band and screen shape. A forced last row puts
// that row at a fixed height instead of the stepped one.
struct Layout {
    // CreateBoard adds columnStep before it places a tile, so startX lies one step left of the
    // first column: with -770 and a step of 170, the first tile goes to -600.
    float startX, startY;
    float columnStep, rowStep;
    // Minus one matches no row, so such a layout steps all the way down.
    int forcedRow = -1;
    float forcedY = 0;
    engine::Vec2 tileSize;
    // A nudge is the whole shift of its column or row, not an addition to the one before it.
    // Entries left out of the table are zero.
    std::array<float, GamePlay::kMaxColumns> columnNudgeX{};
    std::array<float, GamePlay::kMaxRows> rowNudgeX{};
    std::array<float, GamePlay::kMaxRows> rowNudgeY{};
};

// [band][tall]: start x, y; column and row step; forced row and its y; tile size; column
// nudges (x); row nudges (x); row nudges (y).
// clang-format off
const Layout kLayouts[4][2] = {
    {   // 5 x 8
        {-770, 300, 170, -150, -1, 0, {100, 100},
         {},
         {0, 10},
         {10, 5, 0, 0, -10}},
        {-490, 380, 110, -195, -1, 0, {80, 100},
         {0, 0, -5, -5, -5, -5, -10, -10},
         {},
         {}},
    },
    {   // 7 x 10
        {-740, 330, 130, -110, -1, 0, {80, 80},
         {0, 10, 10, 20, 20, 20, 30, 30, 40, 40},
         {},
         {}},
        {-470, 415, 80, -140, -1, 0, {80, 80},
         {0, 5, 10, 20, 25, 30, 40, 45, 50, 60},
         {},
         {0, 0, 0, 0, 0, 10, 10}},
    },
    {   // 9 x 12
        {-740, 345, 120, -85, 8, -350, {50, 50},
         {0, -10, -10, -20, -30, -40, -40, -40, -60, -70, -80, -80},
         {},
         {}},
        {-470, 430, 70, -105, 8, -430, {50, 70},
         {0, 0, 0, 10, 10, 15, 15, 20, 20, 20, 25, 30},
         {},
         {0, 0, -5, -5, -10, -15, -15, -15}},
    },
    {   // 10 x 14
        {-750, 345, 120, -77, -1, 0, {55, 55},
         {0, -20, -50, -70, -90, -120, -140, -160, -190, -210, -240, -260, -280, -300},
         {},
         {}},
        {-475, 435, 65, -95, 9, -435, {55, 65},
         {0, -2, -4, -5, -5, -10, -10, -15, -15, -20, -20, -25, -25, -30},
         {},
         {0, 0, 0, -5, -5, -10, -10, -10, -15}},
    },
};
// clang-format on

const Layout& LayoutFor(Band band, bool tall) {
    return kLayouts[Index(band)][tall ? 1 : 0];
}

engine::Image* ImageOf(const GamePlay::TileRef& tile) {
    return tile ? tile->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

// Turns a float into the text the board's log lines use. The sign of a NaN is dropped.
std::string FloatText(float value) {
    std::string text = engine::ShortestText(value);
    // Words for the values that have no digits.
    if (text == "inf") return "Infinity";
    if (text == "-inf") return "-Infinity";
    if (text == "nan" || text == "-nan") return "NaN";
    return text;
}

// Each bound is the last level of its band: 4 is still 5 x 8, 5 is 7 x 10, 26 is 9 x 12 and 41 is
// 10 x 14. Zero and negative levels fall into the first band, so any number yields a board.
GamePlay::Band GamePlay::BandOf(int level) {
    if (level <= 4) return Band::Five_Eight;
    if (level <= 25) return Band::Seven_Ten;
    if (level <= 40) return Band::Nine_Twelve;
    return Band::Ten_Fourteen;
}

int GamePlay::Rows(Band band) {
    constexpr int rows[4] = {5, 7, 9, 10};
    return rows[Index(band)];
}

// Every count is even. CreateBoard fills columns two at a time, so an odd count would make it
// place a tile past the row's end.
int GamePlay::Columns(Band band) {
    constexpr int columns[4] = {8, 10, 12, 14};
    return columns[Index(band)];
}

// Follows the band, except that level 3 gets 60 where the other levels of its band get 80.
float GamePlay::LevelTime(int level) {
    switch (BandOf(level)) {
        case Band::Five_Eight:
            return level == 3 ? 60.0f : 80.0f;
        case Band::Seven_Ten:
            return 200.0f;
        case Band::Nine_Twelve:
            return 300.0f;
        case Band::Ten_Fourteen:
            return 480.0f;
    }
    // Reached only if the band is none of the four enumerators.
    return 80.0f;
}

// Compares height to width as floats, since whole-number division would give 0 for any landscape
// screen. A 1920 x 1080 screen gives exactly 0.5625 and is not tall; 1600 x 1200 gives 0.75 and
// is.
bool GamePlay::IsTallScreen(int width, int height) {
    if (width <= 0) return false;
    return static_cast<float>(height) / static_cast<float>(width) > 0.5625f;
}

// Picks offsets by width over height, the inverse of the ratio IsTallScreen uses. A ratio between
// the listed ranges leaves the rect as the scene set it: 1920 x 1200 is tall with 1.6 and matches
// neither tall case, while 1920 x 1080 gives about 1.78 and takes the first wide one.
void GamePlay::FitRect(engine::Transform& rect, int width, int height) {
    if (height <= 0) return;
    const float a = static_cast<float>(width) / static_cast<float>(height);
    auto set = [&rect](engine::Vec2 lowerLeft, engine::Vec2 upperRight) {
        rect.SetOffsets(lowerLeft, upperRight);
    };
    if (IsTallScreen(width, height)) {
        if (a < 1.34f)
            set({500, 50}, {-50, -50});
        else if (a > 1.34f && a < 1.44f)
            set({600, 50}, {-50, -50});
    } else {
        if (a < 1.8f)
            set({500, 250}, {-50, -45});
        else if (a == 2.0f)
            set({500, 130}, {-50, -45});
        else if (a > 2.0f && a < 2.06f)
            set({500, 100}, {-50, -45});
        else if (a > 2.06f && a < 2.2f)
            set({500, 50}, {-50, -50});
    }
}

// The name must match the one SuffleCardButton passes to Invoke.
GamePlay::GamePlay() {
    RegisterInvokable("Wait_Enable_Btn", [this] { Wait_Enable_Btn(); });
}

void GamePlay::Awake() {
    instance_.Claim(*this);
}

int GamePlay::StoredLevel() const {
    return world().prefs().GetInt(Prefs_Keys::Current_Level);
}

// An index outside the list gives a null picture instead of reading past its end, so a short
// sprite list leaves some tiles without one.
engine::SpriteRef GamePlay::Picture(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Butterfly_Sprites.size()) return nullptr;
    return Butterfly_Sprites[static_cast<std::size_t>(index)];
}

void GamePlay::Start() {
    engine::World& w = world();
    const engine::ScreenSize screen = w.screen();
    tall_ = IsTallScreen(screen.width, screen.height);

    if (S) FitRect(S->transform(), screen.width, screen.height);

    // Only a stopped clock is restarted; any other speed is kept.
    if (w.time().timeScale == 0) w.time().timeScale = 1;

    engine::PreferenceStore& prefs = w.prefs();
    // Any stored value other than 1 counts as off and shows the icon.
    if (SoundOff_icon) SoundOff_icon->SetActive(prefs.GetInt(Prefs_Keys::Sound) != 1);
    if (MusicOff_icon) MusicOff_icon->SetActive(prefs.GetInt(Prefs_Keys::Music) != 1);

    const int level = StoredLevel();
    // Kept for the whole level, because the stored number is raised on completion while this board
    // is still showing.
    level_ = level;
    band_ = BandOf(level);
    const engine::SpriteRef backgrounds[4] = {Five_eight, seven_ten, nighen_twelve, ten_fourteen};
    // The background is the second child of this object, so the order of the children in the scene
    // matters.
    if (transform().childCount() > 1)
        if (auto* background = transform().GetChild(1).gameObject().GetComponent<engine::Image>())
            background->sprite = backgrounds[Index(band_)];
    // Only the first three bands have an entry; the last draws from the full sprite list and never
    // reads this array. Range leaves out its upper end, so a limit of 12 means pictures 0 to 11.
    constexpr int limits[3] = {12, 14, 18};
    Random_Limit = band_ == Band::Ten_Fourteen ? static_cast<int>(Butterfly_Sprites.size())
                                               : limits[Index(band_)];
    if (Timer* timer = Timer::Inst) {
        timer->timeLeft = LevelTime(level);
        timer->timeleft1 = LevelTime(level);
    }

    CreateBoard();
    My_insert_Buterfly();
    Suffle_Card_Positions();

    // The check has to come after the deal, when the tiles carry their final pictures.
    if (GameController* controller = GameController::instance)
        controller->CheckAvailabeCardOnBoard();

    if (Level_Text) Level_Text->text = "Stage\n" + std::to_string(level);
}

// Builds the text only when the value changes, since Update calls this every frame. The built flag
// covers the first call, where the value may happen to equal the initial one. Comparing with the
// label itself also restores a text that something else has overwritten.
void GamePlay::Show(engine::Text* label, ShownCount& shown, int value, const char* prefix) {
    if (!label) return;
    if (!shown.built || shown.value != value) {
        shown.text = prefix;
        shown.text += std::to_string(value);
        shown.value = value;
        shown.built = true;
    }
    if (label->text != shown.text) label->text = shown.text;
}

// Counts above kBadgeMost show that number with a plus sign, and negative counts show as 0.
std::string GamePlay::BadgeText(int count) {
    if (count > kBadgeMost) return std::to_string(kBadgeMost) + "+";
    return std::to_string(std::max(count, 0));
}

void GamePlay::ShowBadge(engine::Text* label, ShownBadge& shown, int value) {
    if (!label) return;
    if (!shown.built) {
        // The label's own size is read once, before any shrinking. Reading it on each call would
        // shrink an already reduced size again: 50, then 30, then 18.
        shown.fontSize = label->fontSize;
        shown.built = true;
        shown.text = BadgeText(value);
        shown.value = value;
    } else if (shown.value != value) {
        shown.text = BadgeText(value);
        shown.value = value;
    }
    // Three glyphs take a smaller size to stay inside the round badge.
    shown.shownSize = shown.text.size() > 2 ? shown.fontSize * 6 / 10 : shown.fontSize;
    if (label->text != shown.text) label->text = shown.text;
    if (label->fontSize != shown.shownSize) label->fontSize = shown.shownSize;
}

// Looks up a slot's handler and animator once and reuses them, sparing Update two component
// searches per tile and frame.
const GamePlay::TileRest& GamePlay::RestOf(TileRest& rest, const engine::GameObject& tile) {
    // Components are never taken off a live object, so its id and component count tell
    // whether what was found for this slot still holds.
    const std::size_t components = tile.components().size();
    if (rest.tile != tile.id() || rest.components != components) {
        rest.tile = tile.id();
        rest.components = components;
        rest.handler = tile.GetComponent<Tile_Controller>();
        rest.animator = tile.GetComponent<engine::Animator>();
    }
    return rest;
}

void GamePlay::Update() {
    engine::PreferenceStore& prefs = world().prefs();
    Show(Level_Text.get(), shownLevel_, prefs.GetInt(Prefs_Keys::Current_Level), "Stage\n");
    ShowBadge(HintText.get(), shownHints_, prefs.GetInt(Prefs_Keys::Hint));
    ShowBadge(ResetText.get(), shownResets_, prefs.GetInt(Prefs_Keys::Reset));

    const GameController* controller = GameController::instance;
    // With no controller there can be no selection, so the tiles rest then too.
    const bool noFirstTile = !controller || !controller->First_Clicked_Object;
    if (noFirstTile && !IsAnim_Stop) {
        // Slot k here belongs to tile k of CardToSet, so both lists need the same length.
        if (rests_.size() != CardToSet.size()) rests_.resize(CardToSet.size());
        for (std::size_t k = 0; k < CardToSet.size(); ++k) {
            engine::GameObject* tile = CardToSet[k].get();
            if (!tile) continue;
            const TileRest& rest = RestOf(rests_[k], *tile);
            // The animator the handler points to takes precedence; the tile's own is used only
            // without it.
            if (Tile_Controller* handler = rest.handler; handler && handler->Tiles)
                handler->Tiles->Play("Tile_Stop");
            else if (engine::Animator* animator = rest.animator)
                animator->Play("Tile_Stop");
        }
    }
}

void GamePlay::CreateBoard() {
    const Layout& layout = LayoutFor(band_, tall_);
    const int rows = Rows(band_);
    const int columns = Columns(band_);
    engine::Log& log = world().log();

    if (engine::GameObject* board = Board.get()) {
        auto* grid = board->GetComponent<engine::Accessible>();
        if (!grid) grid = &board->AddComponent<engine::Accessible>();
        grid->role = engine::AccessRole::Grid;
        grid->name = "Board";
        // On the grid these are the totals, whereas each cell stores its own position counted from
        // 0.
        grid->row = rows;
        grid->column = columns;
    }

    Start_Pos.x = layout.startX;
    Start_Pos.y = layout.startY;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; j += 2) {
            if (band_ == Band::Nine_Twelve)
                log.Info("Start pos of x is :: " + FloatText(Start_Pos.x));
            // Replaces the stepped height: on the wide 9 x 12 board row 8 would land at 345 - 8 *
            // 85 = -335 and is put at -350 instead.
            if (i == layout.forcedRow) Start_Pos.y = layout.forcedY;

            Start_Pos.x += layout.columnStep;
            // Drawn once for two neighbouring tiles. InstantiateLevel reads it for both, but
            // records the picture only for the even column.
            Butterfly_No = world().random().Range(0, Random_Limit);
            InstantiateLevel(i, j, Start_Pos);

            Start_Pos.x += layout.columnStep;
            if (band_ == Band::Seven_Ten || band_ == Band::Nine_Twelve)
                log.Info("Enter in second :: " + std::to_string(j + 1));
            InstantiateLevel(i, j + 1, Start_Pos);
        }
        // Each row starts again from startX, as the loop above has moved x across the whole board.
        Start_Pos.x = layout.startX;
        Start_Pos.y += layout.rowStep;
    }
    // Needs all tiles in place, because it measures the distances between neighbours.
    ReachAcrossGaps(rows, columns, layout.tileSize);
}

// A finger that lands in the gap between two tiles meant one of them: each tile's press reaches
// half the widest pitch from its centre on each axis, and the engine gives the press to the
// nearest. The nudged columns and rows make the pitch uneven, hence the widest.
void GamePlay::ReachAcrossGaps(int rows, int columns, engine::Vec2 tileSize) {
    engine::Vec2 pitch{0, 0};
    auto at = [this](int i, int j) -> engine::GameObject* {
        return squares[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].get();
    };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const engine::GameObject* tile = at(i, j);
            if (!tile) continue;
            const engine::Vec3 p = tile->transform().localPosition;
            if (const engine::GameObject* right = j + 1 < columns ? at(i, j + 1) : nullptr)
                pitch.x = std::max(pitch.x, std::abs(right->transform().localPosition.x - p.x));
            if (const engine::GameObject* below = i + 1 < rows ? at(i + 1, j) : nullptr)
                pitch.y = std::max(pitch.y, std::abs(below->transform().localPosition.y - p.y));
        }
    // With a widest pitch of 170 by 160 and tiles of 100 by 100, the reach is 35 by 30. Tiles that
    // touch or overlap would give a negative reach, so it stops at 0.
    const engine::Vec2 reach{std::max(0.0f, (pitch.x - tileSize.x) / 2),
                             std::max(0.0f, (pitch.y - tileSize.y) / 2)};
    for (const TileRef& tile : CardToSet)
        if (tile)
            if (auto* button = tile->GetComponent<engine::Button>()) button->pressReach = reach;
}

void GamePlay::InstantiateLevel(int i, int j, engine::Vec3 pos) {
    // Keeps the indexes inside squares and the nudge arrays, which are all read or written below.
    if (i < 0 || i >= kMaxRows || j < 0 || j >= kMaxColumns) return;
    const Layout& layout = LayoutFor(band_, tall_);
    engine::Transform* board = Board ? &Board->transform() : nullptr;

    // Appended rather than concatenated: g++ 12 warns falsely (-Wrestrict) on the sum.
    std::string name = std::to_string(i);
    // Row and column are joined without a separator. The rows in use run from 0 to 9, so the first
    // digit is the row: "112" is row 1, column 12.
    name += std::to_string(j);
    engine::GameObject& tile = world().Instantiate(Tiles, name, pos, board);
    engine::Transform& t = tile.transform();
    t.localRotationZ = 0;
    t.SetSize(layout.tileSize);
    // Nudges move only this tile and never enter Start_Pos, so they do not add up along the row.
    t.localPosition.x += layout.columnNudgeX[static_cast<std::size_t>(j)] +
                         layout.rowNudgeX[static_cast<std::size_t>(i)];
    t.localPosition.y += layout.rowNudgeY[static_cast<std::size_t>(i)];

    // A cell of the board's grid, to a listener; its picture names it.
    auto* cell = tile.GetComponent<engine::Accessible>();
    if (!cell) cell = &tile.AddComponent<engine::Accessible>();
    cell->role = engine::AccessRole::Cell;
    cell->row = i;
    cell->column = j;

    TileRef ref = tile.ref();
    squares[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = ref;
    engine::SpriteRef picture = Picture(Butterfly_No);
    if (auto* image = tile.GetComponent<engine::Image>()) image->sprite = picture;
    CardToSet.push_back(ref);
    // One entry per two tiles: a 5 x 8 board has 40 tiles and records 20 pictures here.
    if (j % 2 == 0) CardsOriginalSprite.push_back(picture);
}

// Appends the list to itself from the front until there is one picture per tile. With 20 pictures
// for 40 tiles each entry is added exactly once more, so every picture occurs an even number of
// times and can be paired off. An empty list returns early, as there would be nothing to copy.
void GamePlay::My_insert_Buterfly() {
    const std::size_t tiles = CardToSet.size();
    if (CardsOriginalSprite.size() >= tiles || CardsOriginalSprite.empty()) return;
    for (std::size_t k = 0; CardsOriginalSprite.size() < tiles; ++k) {
        engine::SpriteRef again = CardsOriginalSprite[k];
        CardsOriginalSprite.push_back(std::move(again));
    }
}

// Only swaps entries, so the pairs made by My_insert_Buterfly survive any order.
void GamePlay::Suffle_Card_Positions() {
    const int n = static_cast<int>(CardsOriginalSprite.size());
    for (int p = 0; p < n; ++p) {
        const int r = world().random().Range(0, n);
        std::swap(CardsOriginalSprite[static_cast<std::size_t>(p)],
                  CardsOriginalSprite[static_cast<std::size_t>(r)]);
    }
    Set_Random();
}

// Overwrites the provisional pictures the tiles got when they were created.
void GamePlay::Set_Random() {
    const std::size_t n = std::min(CardToSet.size(), CardsOriginalSprite.size());
    for (std::size_t k = 0; k < n; ++k)
        if (auto* image = ImageOf(CardToSet[k])) image->sprite = CardsOriginalSprite[k];
}

void GamePlay::Set_Text_Cmplt(int score) {
    // Uses the level this board was built for, so the panel stays right even after the stored
    // level has moved on.
    const std::string level = std::to_string(level_);
    if (Stage) Stage->text = "Stage\n" + level;
    if (Score) Score->text = "Score\n" + std::to_string(score);
    if (Stage1) Stage1->text = "Level" + level + "Complete";
    if (Score1) Score1->text = std::to_string(score);
}

// Spends one reset to deal the remaining pictures anew among the remaining tiles, or opens the ad
// offer when none is left. The tiles themselves stay where they are.
void GamePlay::SuffleCardButton() {
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    engine::PreferenceStore& prefs = world().prefs();
    GameController* controller = GameController::instance;
    if (prefs.GetInt(Prefs_Keys::Reset) >= 1) {
        // Blocks the button until Wait_Enable_Btn runs, so a quick second press does not spend
        // another reset.
        if (controller && controller->Reset_Btn) controller->Reset_Btn->interactable = false;
        prefs.SetInt(Prefs_Keys::Reset, prefs.GetInt(Prefs_Keys::Reset) - 1);
        if (controller) controller->HINT = false;

        // A removal still running has cleared its two tiles but not yet rebuilt the lists: keep
        // those tiles out of the deal, so that a cleared cell never gets a picture back.
        std::size_t kept = 0;
        const std::size_t n =
            std::min(AvailabeCardOnBoard.size(), AvailabeCardOnBoard_Sprites.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto* handler = AvailabeCardOnBoard[i]
                                      ? AvailabeCardOnBoard[i]->GetComponent<Tile_Controller>()
                                      : nullptr;
            if (!handler || !handler->isAvailabeforPlayOnBoard) continue;
            // Tile and picture move together to keep the lists matched. kept never exceeds i, so
            // no unread entry is overwritten: with the middle one of three tiles cleared, entry 2
            // moves to slot 1 and the lists shrink to two.
            AvailabeCardOnBoard[kept] = AvailabeCardOnBoard[i];
            AvailabeCardOnBoard_Sprites[kept] = AvailabeCardOnBoard_Sprites[i];
            ++kept;
        }
        // The leftover tail must go before the shuffle, or its old pictures would be dealt again.
        AvailabeCardOnBoard.resize(kept);
        AvailabeCardOnBoard_Sprites.resize(kept);

        const int count = static_cast<int>(AvailabeCardOnBoard_Sprites.size());
        for (int i = 0; i < count; ++i) {
            const int k = world().random().Range(0, count);
            std::swap(AvailabeCardOnBoard_Sprites[static_cast<std::size_t>(i)],
                      AvailabeCardOnBoard_Sprites[static_cast<std::size_t>(k)]);
        }
        SuffleDone();
        Invoke("Wait_Enable_Btn", 0.5f);
    } else {
        Popup_Steps(*this, controller ? &controller->WatchAdsForReset_Panel : nullptr,
                    {Popup_Effect::Music_Off, Popup_Effect::Fade_In, Popup_Effect::Hold});
    }
}

// Writes the shuffled list onto the tiles. Until this runs, the new order exists only in the list
// and the screen shows the old one.
void GamePlay::SuffleDone() {
    const std::size_t n = std::min(AvailabeCardOnBoard.size(), AvailabeCardOnBoard_Sprites.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto* image = ImageOf(AvailabeCardOnBoard[i]))
            image->sprite = AvailabeCardOnBoard_Sprites[i];
}

// Runs half a second after a reset. The controller is looked up again here instead of being kept
// from the press.
void GamePlay::Wait_Enable_Btn() {
    if (GameController* controller = GameController::instance)
        if (controller->Reset_Btn) controller->Reset_Btn->interactable = true;
}
