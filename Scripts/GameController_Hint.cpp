// The hint search: from cheap to expensive, stop at the first pair that can be shown.
//
// A request ends in every case. A pass that finds nothing joinable asks for a shuffle, and only
// a board that was really dealt again gets another pass. Every pass spends a hint and every
// further pass a shuffle, so the request ends at the latest when either runs out (the refused
// one opens its offer): a board that no deal can help never loops.
//
// A request may come while a removal still animates. The search then sees the board as it is
// (the removal cleared its tiles at once) and touches nothing the removal still uses: the
// removal keeps its own route, and the pair tests of the full search take out of LinePos only
// the points they put there.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/Pair_Grid.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Tile_Controller.h"
#include "engine/World.h"

namespace {

using TileRef = engine::Ref<engine::GameObject>;

engine::Animator* AnimatorOf(engine::GameObject& tile) {
    if (auto* handler = tile.GetComponent<Tile_Controller>(); handler && handler->Tiles)
        return handler->Tiles.get();
    return tile.GetComponent<engine::Animator>();
}

bool AnyTileInPlay(const GamePlay& board) {
    for (const auto& tile : board.CardToSet)
        if (const engine::GameObject* object = tile.get())
            if (const auto* handler = object->GetComponent<Tile_Controller>();
                handler && handler->isAvailabeforPlayOnBoard)
                return true;
    return false;
}

}  // namespace

// The band's cells as the search compares them, over the grid the pair tests decide on (one
// read of the board): each picture is told apart by a small number per name instead of the name
// itself, and each cell knows the next cell in reading order with its picture, so that the full
// search compares only those. A pair test acts on the tiles only when its decision has an effect
// (a route, or the scale put back); for the others it would only have written the selection and
// F and S, which the search writes for the last of them.
struct GameController::Search_Board {
    static constexpr int kCells = Pair_Grid::kCells;
    int rows = 0;
    int columns = 0;
    const GamePlay* board = nullptr;
    Pair_Grid grid;
    std::array<int, kCells> pictures{};  // 0: no picture
    std::array<int, kCells> nextSame{};  // Index of the next cell with the picture; -1: none

    Search_Board(const GamePlay& b, int r, int c)
        : rows(std::clamp(r, 0, GamePlay::kMaxRows)),
          columns(std::clamp(c, 0, GamePlay::kMaxColumns)),
          board(&b),
          grid(b) {
        std::vector<const engine::Sprite*> seen;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                const engine::Sprite* picture = grid.Picture(i, j);
                if (!picture) continue;
                // The pictures seen so far have distinct names, so the same sprite can only
                // match its own entry: look for it first, by address.
                auto known = std::find(seen.begin(), seen.end(), picture);
                if (known == seen.end())
                    known = std::find_if(seen.begin(), seen.end(), [picture](const auto* s) {
                        return s->name == picture->name;
                    });
                if (known == seen.end()) known = seen.insert(seen.end(), picture);
                pictures[Index(i, j)] = static_cast<int>(known - seen.begin()) + 1;
            }
        std::vector<int> later(seen.size() + 1, -1);  // by picture: the nearest cell after
        for (int i = rows - 1; i >= 0; --i)
            for (int j = columns - 1; j >= 0; --j) {
                const std::size_t at = Index(i, j);
                if (!pictures[at]) continue;
                int& next = later[static_cast<std::size_t>(pictures[at])];
                nextSame[at] = next;
                next = static_cast<int>(at);
            }
    }
    static std::size_t Index(int r, int c) {
        return static_cast<std::size_t>(Pair_Grid::Index(r, c));
    }
    const TileRef& tile(int r, int c) const { return Board_Cells::TileAt(board, r, c); }
    int picture(int r, int c) const { return pictures[Index(r, c)]; }
    bool same(int r1, int c1, int r2, int c2) const {
        const int a = picture(r1, c1);
        return a != 0 && a == picture(r2, c2);
    }
};

void GameController::OnClkHintBtn() {
    do {
        hintAgain_ = false;
        Hint_Request();
    } while (hintAgain_);
    // A request that ends with no hint on show (shuffle refused, or hints ran out on the new
    // board) starts no animation that would release the tiles' per-frame reset: release it
    // here, unless an earlier hint's animation still runs and releases it itself.
    if (auto* board = GamePlay::Inst; board && !hintPlaying_) board->IsAnim_Stop = false;
}

void GameController::Hint_Request() {
    SoundBase::PlayOnce(&SoundBase::Btnclick);
    GamePlay* board = GamePlay::Inst;
    if (!board) return;
    // The last pair is already cleared and still flying: the level is over, nothing to show or
    // spend.
    if (!AnyTileInPlay(*board)) return;

    engine::PreferenceStore& prefs = world().prefs();
    const int hints = prefs.GetInt(Prefs_Keys::Hint);
    if (hints < 1) {
        world().log().Info("Watch video panel set active here");
        Popup_Steps(*this, &WatchAdsForHint_Panel,
                    {Popup_Effect::Music_Off, Popup_Effect::Banner_Reload, Popup_Effect::Fade_In,
                     Popup_Effect::Hold});
        return;
    }

    board->IsAnim_Stop = true;
    prefs.SetInt(Prefs_Keys::Hint, hints - 1);
    UP_LIST.clear();
    Down_LIST.clear();
    Left_LIST.clear();
    Right_LIST.clear();
    Possible.clear();

    switch (board->band()) {
        case GamePlay::Band::Five_Eight:
            MyHint_less_4level();
            break;
        case GamePlay::Band::Seven_Ten:
            MyHint_less_25level();
            break;
        case GamePlay::Band::Nine_Twelve:
            MyHint_less_40level();
            break;
        case GamePlay::Band::Ten_Fourteen:
            Band_Search(10, 14, 10, false);
            break;
    }
}

void GameController::MyHint_less_4level() {
    Band_Search(5, 8, 4, true);
}
void GameController::MyHint_less_25level() {
    Band_Search(7, 10, 6, false);
}
void GameController::MyHint_less_40level() {
    Band_Search(9, 12, 8, false);
}

void GameController::Band_Search(int rows, int columns, int edgeRows, bool smallestBand) {
    const GamePlay* gamePlay = GamePlay::Inst;
    if (!gamePlay) return;
    const Search_Board board(*gamePlay, rows, columns);
    rows = board.rows;
    columns = board.columns;
    auto same = [&board](int r1, int c1, int r2, int c2) { return board.same(r1, c1, r2, c2); };

    // Horizontal neighbours.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c)
            if (same(r, c, r, c + 1)) {
                if (smallestBand) {
                    const auto* animator = AnimatorOf(*board.tile(r, c));
                    world().log().Info(
                        std::string(animator && animator->isActiveAndEnabled() ? "True" : "False") +
                        board.tile(r, c)->name() + "::" + board.tile(r, c + 1)->name());
                }
                Show_Hint(board.tile(r, c), board.tile(r, c + 1));
                return;
            }

    // Vertical neighbours.
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (same(r, c, r + 1, c)) {
                Show_Hint(board.tile(r, c), board.tile(r + 1, c));
                return;
            }

    // Edge lists: two same pictures on one outer row or column always join, straight or around.
    const std::array<std::vector<TileRef>*, 4> lists{&UP_LIST, &Down_LIST, &Left_LIST, &Right_LIST};
    // Each list's pictures, as the search board numbers them.
    std::array<std::vector<int>, 4> listPictures;
    auto collect = [&](std::size_t list, int r, int c) {
        if (const int picture = board.picture(r, c)) {
            lists[list]->push_back(board.tile(r, c));
            listPictures[list].push_back(picture);
        }
    };
    if (rows > 0)
        for (int c = 0; c < columns; ++c) {
            collect(0, 0, c);
            collect(1, rows - 1, c);
        }
    if (columns > 0)
        for (int r = 0; r < std::min(edgeRows, rows); ++r) {
            collect(2, r, 0);
            collect(3, r, columns - 1);
        }
    for (std::size_t list = 0; list < lists.size(); ++list) {
        const std::vector<int>& pictures = listPictures[list];
        for (std::size_t i = 0; i < pictures.size(); ++i)
            for (std::size_t j = i + 1; j < pictures.size(); ++j)
                if (pictures[i] == pictures[j]) {
                    const TileRef one = (*lists[list])[i];
                    const TileRef two = (*lists[list])[j];
                    Show_Hint(one, two);
                    return;
                }
    }

    // Full search: every same-picture pair, each through the connection test in hint test mode.
    HINT1 = true;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (board.picture(r, c)) All_Possible(r, c, board);
    First_Clicked_Object.reset();
    Second_Clicked_Object.reset();
    if (smallestBand) world().log().Info("Possible COunt" + std::to_string(Possible.size()));

    if (Possible.size() >= 2) {
        const TileRef one = Possible[0];
        const TileRef two = Possible[1];
        Show_Hint(one, two);
    } else {
        Shuffle_For_Hint();
    }
}

void GameController::All_Possible(int r, int c) {
    const GamePlay* gamePlay = GamePlay::Inst;
    if (!gamePlay) return;
    const GamePlay::Band band = gamePlay->band();
    All_Possible(r, c, Search_Board(*gamePlay, GamePlay::Rows(band), GamePlay::Columns(band)));
}

void GameController::All_Possible(int r, int c, const Search_Board& board) {
    if (r < 0 || r >= board.rows || c < 0 || c >= board.columns) return;
    if (!board.picture(r, c)) return;
    const TileRef& first = board.tile(r, c);
    const Grid_Rule rule(board.grid);
    int r1 = 0, c1 = 0;
    const bool firstNamed = board.grid.Named_Cell(r, c, r1, c1);
    const TileRef* untested = nullptr;  // the last pair's second tile, if not tested
    auto test = [&](int i, int j) {
        if (!board.same(r, c, i, j)) return;
        const TileRef& second = board.tile(i, j);
        int r2 = 0, c2 = 0;
        const Pair_Route::Kind kind = firstNamed && board.grid.Named_Cell(i, j, r2, c2)
                                          ? rule.Decide(r1, c1, r2, c2)
                                          : Pair_Route::Kind::Turns_Blocked;
        if (kind == Pair_Route::Kind::Turns_Blocked) {
            untested = &second;
            return;
        }
        untested = nullptr;
        // As MainLogic on this pair, with the decision already made.
        First_Clicked_Object = first;
        Second_Clicked_Object = second;
        F = first->name();
        S = second->name();
        Act_On(Route_Of(kind, r1, c1, r2, c2));
    };
    // The later cells in reading order (the rest of this row, then the rows below) with the
    // same picture.
    for (int at = board.nextSame[Search_Board::Index(r, c)]; at >= 0;
         at = board.nextSame[static_cast<std::size_t>(at)])
        test(at / GamePlay::kMaxColumns, at % GamePlay::kMaxColumns);
    if (untested) {
        First_Clicked_Object = first;
        Second_Clicked_Object = *untested;
        F = first->name();
        S = (*untested)->name();
    }
}

void GameController::Shuffle_For_Hint() {
    GamePlay* board = GamePlay::Inst;
    if (!board) return;
    engine::PreferenceStore& prefs = world().prefs();
    const int before = prefs.GetInt(Prefs_Keys::Reset);
    board->SuffleCardButton();
    // A refused shuffle leaves the board as it was: searching it again would find nothing again.
    hintAgain_ = prefs.GetInt(Prefs_Keys::Reset) < before;
}

void GameController::Show_Hint(const engine::Ref<engine::GameObject>& one,
                               const engine::Ref<engine::GameObject>& two) {
    // A newer hint owns the 2 s of the hint animation.
    if (hintDisplay_ != 0) StopCoroutine(hintDisplay_);
    hintDisplay_ = StartCoroutine(HintAnim(one, two));
}

engine::Routine GameController::HintAnim(engine::Ref<engine::GameObject> one,
                                         engine::Ref<engine::GameObject> two) {
    Hints(one, two);
    hintPlaying_ = true;
    co_await engine::Wait(2.0);
    hintPlaying_ = false;
    if (auto* board = GamePlay::Inst) board->IsAnim_Stop = false;
}

void GameController::Hints(engine::Ref<engine::GameObject> one,
                           engine::Ref<engine::GameObject> two) {
    if (auto* box = Hint1.get(); box && one)
        box->transform().localPosition = one->transform().localPosition;
    if (auto* box = Hint2.get(); box && two)
        box->transform().localPosition = two->transform().localPosition;
    HINT = true;
    for (const auto& tile : {one, two})
        if (auto* object = tile.get())
            if (auto* animator = AnimatorOf(*object)) animator->Play("Tile_Hint");
}
