// The connection rules between the two selected tiles, and the on-board lists.
//
// Every walk returns what it decided (a Pair_Route) instead of acting on it; MainLogic is the
// one place that hands a route to the removal sequence or puts the first tile's scale back.
#include <charconv>
#include <cstdlib>

#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Pair_Grid.h"
#include "Scripts/Tile_Controller.h"
#include "engine/World.h"

namespace {

using Kind = Pair_Route::Kind;

engine::GameObject* TileAt(int row, int column) {
    auto* board = GamePlay::Inst;
    if (!board || row < 0 || row >= GamePlay::kMaxRows || column < 0 ||
        column >= GamePlay::kMaxColumns)
        return nullptr;
    return board->squares[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
}

const engine::Sprite* PictureOf(const engine::GameObject& tile) {
    const auto* image = tile.GetComponent<engine::Image>();
    return image ? image->sprite.get() : nullptr;
}

// The straight test's cell test. A missing tile blocks: a route never runs through a cell
// whose tile is not there.
bool HasPicture(int row, int column) {
    const auto* tile = TileAt(row, column);
    return !tile || PictureOf(*tile) != nullptr;
}

// The one-turn routes' cell test: no picture, and no longer in play.
bool IsClear(int row, int column) {
    const auto* tile = TileAt(row, column);
    if (!tile || PictureOf(*tile)) return false;
    const auto* controller = tile->GetComponent<Tile_Controller>();
    return controller && !controller->isAvailabeforPlayOnBoard;
}

engine::Vec3 PositionOf(int row, int column) {
    const auto* tile = TileAt(row, column);
    return tile ? tile->transform().localPosition : engine::Vec3{};
}

engine::Vec3 PositionOf(const engine::Ref<engine::GameObject>& tile) {
    return tile ? tile->transform().localPosition : engine::Vec3{};
}

// A tile name is the row digit followed by the column number.
bool ReadCell(const std::string& name, int& row, int& column) {
    if (name.size() < 2 || name[0] < '0' || name[0] > '9') return false;
    row = name[0] - '0';
    const char* first = name.data() + 1;
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, column);
    return error == std::errc{} && end == last && column < GamePlay::kMaxColumns;
}

int Step(int from, int to) {
    return from < to ? 1 : -1;
}

}  // namespace

void GameController::MainLogic() {
    const Pair_Route route = Decide_Pair();
    if (route.found()) {
        LinePos.insert(LinePos.end(), route.points.begin(), route.points.begin() + route.count);
        StartCoroutine(LDF());
    } else if (route.resetsScale()) {
        SetOriginalPos();
    }
    ForDirectConnect.clear();
}

Pair_Route GameController::Decide_Pair() {
    const auto* first = First_Clicked_Object.get();
    const auto* second = Second_Clicked_Object.get();
    const auto* firstPicture = first ? PictureOf(*first) : nullptr;
    const auto* secondPicture = second ? PictureOf(*second) : nullptr;
    // An empty cell never matches, not even another empty cell.
    if (!firstPicture || !secondPicture ||
        (firstPicture != secondPicture && firstPicture->name != secondPicture->name))
        return Pair_Route::None(Kind::Different_Pictures);

    F = first->name();
    S = second->name();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!ReadCell(F, r1, c1) || !ReadCell(S, r2, c2)) return Pair_Route::None(Kind::Turns_Blocked);

    if ((c1 == c2 && std::abs(r1 - r2) == 1) || (r1 == r2 && std::abs(c1 - c2) == 1))
        return Pair_Route::Through(Kind::Neighbours, {PositionOf(First_Clicked_Object),
                                                      PositionOf(Second_Clicked_Object)});
    if (r1 == r2 || c1 == c2) return DirectConnect(r1, c1, r2, c2);
    if (c1 < c2) return Check_Selected____Left__to__Right____Positive(r1, c1, r2, c2);
    return Check_Selected____Right__to__Left____Negative(r1, c1, r2, c2);
}

Pair_Route GameController::DirectConnect(int firstRow, int firstColumn, int secondRow,
                                         int secondColumn) {
    std::size_t pictureFree = 0;
    const std::size_t before = ForDirectConnect.size();
    if (firstRow != secondRow) {
        for (int r = firstRow + Step(firstRow, secondRow); r != secondRow;
             r += Step(firstRow, secondRow)) {
            const bool picture = HasPicture(r, firstColumn);
            ForDirectConnect.push_back(picture);
            pictureFree += picture ? 0 : 1;
        }
    } else {
        for (int c = firstColumn + Step(firstColumn, secondColumn); c != secondColumn;
             c += Step(firstColumn, secondColumn)) {
            const bool picture = HasPicture(firstRow, c);
            ForDirectConnect.push_back(picture);
            pictureFree += picture ? 0 : 1;
        }
    }
    if (pictureFree == ForDirectConnect.size() - before)
        return Pair_Route::Through(
            Kind::Straight, {PositionOf(First_Clicked_Object), PositionOf(Second_Clicked_Object)});

    const GamePlay::Band band =
        GamePlay::Inst ? GamePlay::Inst->band() : GamePlay::Band::Five_Eight;
    const int lastRow = GamePlay::Rows(band) - 1;
    const int lastColumn = GamePlay::Columns(band) - 1;
    if (firstRow == secondRow && firstRow == 0) return UpDown(195);
    if (firstRow == secondRow && firstRow == lastRow) return UpDown(-195);
    if (firstColumn == secondColumn && firstColumn == 0) return LeftRight(-270);
    if (firstColumn == secondColumn && firstColumn == lastColumn) return LeftRight(270);
    return Pair_Route::None(Kind::Line_Blocked);
}

Pair_Route GameController::UpDown(float f) const {
    const engine::Vec3 a = PositionOf(First_Clicked_Object);
    const engine::Vec3 b = PositionOf(Second_Clicked_Object);
    return Pair_Route::Through(f > 0 ? Kind::Around_Top : Kind::Around_Bottom,
                               {a, {a.x, f, a.z}, {b.x, f, a.z}, b});
}

Pair_Route GameController::LeftRight(float f) const {
    const engine::Vec3 a = PositionOf(First_Clicked_Object);
    const engine::Vec3 b = PositionOf(Second_Clicked_Object);
    return Pair_Route::Through(f < 0 ? Kind::Around_Left : Kind::Around_Right,
                               {a, {f, a.y, a.z}, {f, b.y, a.z}, b});
}

// The horizontal-first route, corner (r1, c2).

Pair_Route GameController::Check_Selected____Left__to__Right____Positive(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    const int r1 = first_selected_row, c1 = first_selected_column, r2 = second_selected_row,
              c2 = second_selected_column;
    for (int c = c1 + 1; c <= c2; ++c)
        if (!IsClear(r1, c))
            return r1 < r2 ? Check_Selected____Up__to__Down____Positive(r1, c1, r2, c2)
                           : Check_Selected____Down__to__Up____Negative(r1, c1, r2, c2);
    return r1 < r2 ? Check_Selected___to__Down____Positive(r1, c1, r2, c2)
                   : Check_Selected___to__UP____Negative(r1, c1, r2, c2);
}

Pair_Route GameController::Check_Selected____Right__to__Left____Negative(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    const int r1 = first_selected_row, c1 = first_selected_column, r2 = second_selected_row,
              c2 = second_selected_column;
    for (int c = c1 - 1; c >= c2; --c)
        if (!IsClear(r1, c))
            return r1 < r2 ? Check_Selected____Up__to__Down____Positive(r1, c1, r2, c2)
                           : Check_Selected____Down__to__Up____Negative(r1, c1, r2, c2);
    return r1 < r2 ? Check_Selected___to__Down____Positive(r1, c1, r2, c2)
                   : Check_Selected___to__UP____Negative(r1, c1, r2, c2);
}

Pair_Route GameController::Check_Selected___to__Down____Positive(int first_selected_row,
                                                                 int first_selected_column,
                                                                 int second_selected_row,
                                                                 int second_selected_column) const {
    const int r1 = first_selected_row, c1 = first_selected_column, r2 = second_selected_row,
              c2 = second_selected_column;
    for (int r = r1; r <= r2; ++r) {
        if (IsClear(r, c2)) continue;
        // Names are unique, so the cell of the second tile is the second tile.
        if (r == r2)
            return Pair_Route::Through(Kind::Horizontal_First,
                                       {PositionOf(First_Clicked_Object), PositionOf(r1, c2),
                                        PositionOf(Second_Clicked_Object)});
        return Check_Selected____Up__to__Down____Positive(r1, c1, r2, c2);
    }
    return Pair_Route::None(Kind::Turns_Blocked);
}

Pair_Route GameController::Check_Selected___to__UP____Negative(int first_selected_row,
                                                               int first_selected_column,
                                                               int second_selected_row,
                                                               int second_selected_column) const {
    const int r1 = first_selected_row, c1 = first_selected_column, r2 = second_selected_row,
              c2 = second_selected_column;
    for (int r = r1; r >= r2; --r) {
        if (IsClear(r, c2)) continue;
        if (r == r2)
            return Pair_Route::Through(Kind::Horizontal_First,
                                       {PositionOf(First_Clicked_Object), PositionOf(r1, c2),
                                        PositionOf(Second_Clicked_Object)});
        return Check_Selected____Down__to__Up____Negative(r1, c1, r2, c2);
    }
    return Pair_Route::None(Kind::Turns_Blocked);
}

// The vertical-first route, corner (r2, c1).

Pair_Route GameController::Check_Selected____Up__to__Down____Positive(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    const int r1 = first_selected_row, c1 = first_selected_column, r2 = second_selected_row,
              c2 = second_selected_column;
    for (int r = r1 + 1; r <= r2; ++r)
        if (!IsClear(r, c1)) return Pair_Route::None(Kind::Turns_Blocked);
    return c1 < c2 ? Check_Selected___to__RIGHT____Positive(r1, c1, r2, c2)
                   : Check_Selected___to__LEFT____Negative(r1, c1, r2, c2);
}

Pair_Route GameController::Check_Selected____Down__to__Up____Negative(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    const int r1 = first_selected_row, c1 = first_selected_column, r2 = second_selected_row,
              c2 = second_selected_column;
    for (int r = r1 - 1; r >= r2; --r)
        if (!IsClear(r, c1)) return Pair_Route::None(Kind::Turns_Blocked);
    return c1 < c2 ? Check_Selected___to__RIGHT____Positive(r1, c1, r2, c2)
                   : Check_Selected___to__LEFT____Negative(r1, c1, r2, c2);
}

Pair_Route GameController::Check_Selected___to__RIGHT____Positive(
    int /*first_selected_row*/, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    const int c1 = first_selected_column, r2 = second_selected_row, c2 = second_selected_column;
    for (int c = c1; c <= c2; ++c) {
        if (IsClear(r2, c)) continue;
        if (c == c2)
            return Pair_Route::Through(Kind::Vertical_First,
                                       {PositionOf(First_Clicked_Object), PositionOf(r2, c1),
                                        PositionOf(Second_Clicked_Object)});
        return Pair_Route::None(Kind::Turns_Blocked);
    }
    return Pair_Route::None(Kind::Turns_Blocked);
}

Pair_Route GameController::Check_Selected___to__LEFT____Negative(int /*first_selected_row*/,
                                                                 int first_selected_column,
                                                                 int second_selected_row,
                                                                 int second_selected_column) const {
    const int c1 = first_selected_column, r2 = second_selected_row, c2 = second_selected_column;
    for (int c = c1; c >= c2; --c) {
        if (IsClear(r2, c)) continue;
        if (c == c2)
            return Pair_Route::Through(Kind::Vertical_First,
                                       {PositionOf(First_Clicked_Object), PositionOf(r2, c1),
                                        PositionOf(Second_Clicked_Object)});
        return Pair_Route::None(Kind::Turns_Blocked);
    }
    return Pair_Route::None(Kind::Turns_Blocked);
}

void GameController::CheckAvailabeCardOnBoard() {
    auto* board = GamePlay::Inst;
    if (!board) return;
    for (const auto& tile : board->CardToSet) {
        const auto* object = tile.get();
        if (!object) continue;
        const auto* controller = object->GetComponent<Tile_Controller>();
        if (!controller || !controller->isAvailabeforPlayOnBoard) continue;
        const auto* image = object->GetComponent<engine::Image>();
        board->AvailabeCardOnBoard.push_back(tile);
        board->AvailabeCardOnBoard_Sprites.push_back(image ? image->sprite : nullptr);
    }
    if (board->AvailabeCardOnBoard_Sprites.empty()) Level_Complete();
}

// Pair_Grid: the walks above over arrays read once. Each cell test and each loop bound is the one
// of the walk it stands for; the straight test stops at its first picture, which decides as the
// count does.

Pair_Grid::Pair_Grid(const GamePlay& board) {
    for (int r = 0; r < GamePlay::kMaxRows; ++r)
        for (int c = 0; c < GamePlay::kMaxColumns; ++c) {
            const auto at = static_cast<std::size_t>(Index(r, c));
            const engine::GameObject* tile =
                board.squares[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].get();
            if (!tile) {
                hasPicture_[at] = 1;
                continue;
            }
            const bool picture = PictureOf(*tile) != nullptr;
            const auto* controller = tile->GetComponent<Tile_Controller>();
            hasPicture_[at] = picture ? 1 : 0;
            clear_[at] = !picture && controller && !controller->isAvailabeforPlayOnBoard ? 1 : 0;
            Named& named = named_[at];
            named.readable = ReadCell(tile->name(), named.row, named.column);
        }
    lastRow_ = GamePlay::Rows(board.band()) - 1;
    lastColumn_ = GamePlay::Columns(board.band()) - 1;
}

bool Pair_Grid::HasPicture(int row, int column) const {
    if (row < 0 || row >= GamePlay::kMaxRows || column < 0 || column >= GamePlay::kMaxColumns)
        return true;
    return hasPicture_[static_cast<std::size_t>(Index(row, column))] != 0;
}

bool Pair_Grid::IsClear(int row, int column) const {
    if (row < 0 || row >= GamePlay::kMaxRows || column < 0 || column >= GamePlay::kMaxColumns)
        return false;
    return clear_[static_cast<std::size_t>(Index(row, column))] != 0;
}

Pair_Route::Kind Pair_Grid::Kind_Of(int a, int b) const {
    const Named& one = named_[static_cast<std::size_t>(a)];
    const Named& two = named_[static_cast<std::size_t>(b)];
    if (!one.readable || !two.readable) return Kind::Turns_Blocked;
    const int r1 = one.row, c1 = one.column, r2 = two.row, c2 = two.column;
    if ((c1 == c2 && std::abs(r1 - r2) == 1) || (r1 == r2 && std::abs(c1 - c2) == 1))
        return Kind::Neighbours;
    if (r1 == r2 || c1 == c2) return Straight(r1, c1, r2, c2);
    // Horizontal first: its leg to the corner (r1, c2), then down or up to the second tile.
    const int dc = Step(c1, c2);
    for (int c = c1 + dc;; c += dc) {
        if (!IsClear(r1, c)) return Vertical_First(r1, c1, r2, c2);
        if (c == c2) break;
    }
    const int dr = Step(r1, r2);
    for (int r = r1;; r += dr) {
        if (!IsClear(r, c2))
            return r == r2 ? Kind::Horizontal_First : Vertical_First(r1, c1, r2, c2);
        if (r == r2) break;
    }
    return Kind::Turns_Blocked;
}

Pair_Route::Kind Pair_Grid::Straight(int r1, int c1, int r2, int c2) const {
    bool free = true;
    if (r1 != r2) {
        for (int r = r1 + Step(r1, r2); free && r != r2; r += Step(r1, r2))
            free = !HasPicture(r, c1);
    } else {
        for (int c = c1 + Step(c1, c2); free && c != c2; c += Step(c1, c2))
            free = !HasPicture(r1, c);
    }
    if (free) return Kind::Straight;
    if (r1 == r2 && r1 == 0) return Kind::Around_Top;
    if (r1 == r2 && r1 == lastRow_) return Kind::Around_Bottom;
    if (c1 == c2 && c1 == 0) return Kind::Around_Left;
    if (c1 == c2 && c1 == lastColumn_) return Kind::Around_Right;
    return Kind::Line_Blocked;
}

// The vertical-first route: its leg to the corner (r2, c1), then across to the second tile.
Pair_Route::Kind Pair_Grid::Vertical_First(int r1, int c1, int r2, int c2) const {
    const int dr = Step(r1, r2);
    for (int r = r1 + dr;; r += dr) {
        if (!IsClear(r, c1)) return Kind::Turns_Blocked;
        if (r == r2) break;
    }
    const int dc = Step(c1, c2);
    for (int c = c1;; c += dc) {
        if (!IsClear(r2, c)) return c == c2 ? Kind::Vertical_First : Kind::Turns_Blocked;
        if (c == c2) break;
    }
    return Kind::Turns_Blocked;
}
