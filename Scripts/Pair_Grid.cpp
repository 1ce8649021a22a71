// The connection rule. The routes, in the order they are tried: neighbours; the straight line
// through picture-free cells, else around the outer row or column the tiles share; the
// horizontal-first turn, then the vertical-first turn, both through clear cells.
#include "Scripts/Pair_Grid.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Scripts/Tile_Controller.h"

namespace {

int Toward(int from, int to) {
    return from < to ? 1 : -1;
}

// The number of cells a walk with this step takes from `from` through `last`; none when `last`
// lies behind it.
int Cells_Through(int from, int last, int step) {
    return std::max(0, (last - from) * step + 1);
}

}  // namespace

namespace Board_Cells {

bool Read_Long_Cell(const std::string& name, int& row, int& column) {
    if (name.size() < 2 || name[0] < '0' || name[0] > '9') return false;
    row = name[0] - '0';
    const char* first = name.data() + 1;
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, column);
    return error == std::errc{} && end == last && column < GamePlay::kMaxColumns;
}

}  // namespace Board_Cells

// ---- the rule ----

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Decide(int r1, int c1, int r2, int c2,
                                          std::vector<bool>* straightRecord) const {
    if ((c1 == c2 && std::abs(r1 - r2) == 1) || (r1 == r2 && std::abs(c1 - c2) == 1))
        return Kind::Neighbours;
    if (r1 == r2 || c1 == c2) return Straight(r1, c1, r2, c2, straightRecord);
    return Row_To_Corner(r1, c1, r2, c2, Toward(c1, c2));
}

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Straight(int r1, int c1, int r2, int c2,
                                            std::vector<bool>* record) const {
    // Along the column when the rows differ, else along the row; from the first tile on. Without
    // a record the walk stops at its first picture, which decides as a full count does.
    bool free = true;
    if (r1 != r2) {
        const int step = Toward(r1, r2);
        for (int r = r1 + step; r != r2 && (free || record); r += step) {
            const bool picture = cells_.HasPicture(r, c1);
            if (record) record->push_back(picture);
            free = free && !picture;
        }
    } else {
        const int step = Toward(c1, c2);
        for (int c = c1 + step; c != c2 && (free || record); c += step) {
            const bool picture = cells_.HasPicture(r1, c);
            if (record) record->push_back(picture);
            free = free && !picture;
        }
    }
    if (free) return Kind::Straight;
    if (r1 == r2 && r1 == 0) return Kind::Around_Top;
    if (r1 == r2 && r1 == cells_.Last_Row()) return Kind::Around_Bottom;
    if (c1 == c2 && c1 == 0) return Kind::Around_Left;
    if (c1 == c2 && c1 == cells_.Last_Column()) return Kind::Around_Right;
    return Kind::Line_Blocked;
}

// A first leg that reaches its corner has found it clear, so the second leg goes on from the cell
// after it.

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Row_To_Corner(int r1, int c1, int r2, int c2, int step) const {
    const int cells = Cells_Through(c1 + step, c2, step);
    for (int n = cells, c = c1 + step; n > 0; --n, c += step)
        if (!cells_.IsClear(r1, c)) return Column_To_Corner(r1, c1, r2, c2, Toward(r1, r2));
    const int down = Toward(r1, r2);
    return Column_From(r1, c1, r2, c2, down, cells > 0 ? r1 + down : r1);
}

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Column_From_Corner(int r1, int c1, int r2, int c2,
                                                      int step) const {
    return Column_From(r1, c1, r2, c2, step, r1);
}

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Column_From(int r1, int c1, int r2, int c2, int step,
                                               int first) const {
    for (int n = Cells_Through(first, r2, step), r = first; n > 0; --n, r += step) {
        if (cells_.IsClear(r, c2)) continue;
        // Names are unique, so the cell of the second tile is the second tile.
        if (r == r2) return Kind::Horizontal_First;
        return Column_To_Corner(r1, c1, r2, c2, step);
    }
    return Kind::Turns_Blocked;
}

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Column_To_Corner(int r1, int c1, int r2, int c2,
                                                    int step) const {
    const int cells = Cells_Through(r1 + step, r2, step);
    for (int n = cells, r = r1 + step; n > 0; --n, r += step)
        if (!cells_.IsClear(r, c1)) return Kind::Turns_Blocked;
    const int across = Toward(c1, c2);
    return Row_From(r2, c2, across, cells > 0 ? c1 + across : c1);
}

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Row_From_Corner(int /*r1*/, int c1, int r2, int c2,
                                                   int step) const {
    return Row_From(r2, c2, step, c1);
}

template <class Cells>
Pair_Route::Kind Pair_Rule<Cells>::Row_From(int r2, int c2, int step, int first) const {
    for (int n = Cells_Through(first, c2, step), c = first; n > 0; --n, c += step) {
        if (cells_.IsClear(r2, c)) continue;
        if (c == c2) return Kind::Vertical_First;
        return Kind::Turns_Blocked;
    }
    return Kind::Turns_Blocked;
}

template class Pair_Rule<Live_Cells>;
template class Pair_Rule<const Pair_Grid&>;

// ---- the two views of the cells ----

namespace {

// Clear: no picture, and no longer in play.
bool Is_Clear(const engine::GameObject& tile, const engine::Sprite* picture) {
    if (picture) return false;
    const auto* handler = tile.GetComponent<Tile_Controller>();
    return handler && !handler->isAvailabeforPlayOnBoard;
}

GamePlay::Band Band_Of_Board(const GamePlay* board) {
    return board ? board->band() : GamePlay::Band::Five_Eight;
}

}  // namespace

bool Live_Cells::IsClear(int row, int column) const {
    const engine::GameObject* tile = Tile(row, column);
    return tile && Is_Clear(*tile, Board_Cells::PictureOf(tile));
}

int Live_Cells::Last_Row() const {
    return GamePlay::Rows(Band_Of_Board(board_)) - 1;
}

int Live_Cells::Last_Column() const {
    return GamePlay::Columns(Band_Of_Board(board_)) - 1;
}

Pair_Grid::Pair_Grid(const GamePlay& board)
    : lastRow_(GamePlay::Rows(board.band()) - 1), lastColumn_(GamePlay::Columns(board.band()) - 1) {
    for (int r = 0; r < GamePlay::kMaxRows; ++r)
        for (int c = 0; c < GamePlay::kMaxColumns; ++c) {
            const std::size_t at = At(r, c);
            const engine::GameObject* tile = Board_Cells::TileAt(&board, r, c).get();
            if (!tile) {
                hasPicture_[at] = 1;
                continue;
            }
            const engine::Sprite* picture = Board_Cells::PictureOf(tile);
            pictures_[at] = picture;
            hasPicture_[at] = picture ? 1 : 0;
            clear_[at] = Is_Clear(*tile, picture) ? 1 : 0;
            int namedRow = 0, namedColumn = 0;
            if (Board_Cells::ReadCell(tile->name(), namedRow, namedColumn))
                named_[at] = {true, static_cast<std::int8_t>(namedRow),
                              static_cast<std::int8_t>(namedColumn)};
        }
}
