#pragma once
// The connection rule between two tiles that show the same picture, written once over the two
// views of the board's cells it runs on: the live board, read as a press's routes cross it, and
// Pair_Grid, the board read once into plain arrays for a search that decides many pairs of a
// board that does not change meanwhile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/GamePlay.h"
#include "Scripts/Pair_Route.h"
#include "engine/Object.h"

// Reading the board's grid of tiles.
namespace Board_Cells {

using TileRef = engine::Ref<engine::GameObject>;

inline bool InGrid(int row, int column) {
    return row >= 0 && row < GamePlay::kMaxRows && column >= 0 && column < GamePlay::kMaxColumns;
}
// The tile in a cell of the board's grid; an empty reference outside the grid or without a
// board.
inline const TileRef& TileAt(const GamePlay* board, int row, int column) {
    static const TileRef none;
    if (!board || !InGrid(row, column)) return none;
    return board->squares[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}
// The picture a tile shows; null when it shows none.
inline const engine::Sprite* PictureOf(const engine::GameObject* tile) {
    const auto* image = tile ? tile->GetComponent<engine::Image>() : nullptr;
    return image ? image->sprite.get() : nullptr;
}
// The same for any name: the column is the decimal number after the row digit.
bool Read_Long_Cell(const std::string& name, int& row, int& column);
// Where a tile's name puts it: the row digit followed by the column number.
inline bool ReadCell(const std::string& name, int& row, int& column) {
    // Every tile's name has a column of one or two digits; read those at once.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() == 2 && digit(name[0]) && digit(name[1])) {
        row = name[0] - '0';
        column = name[1] - '0';
        return true;
    }
    if (name.size() == 3 && digit(name[0]) && digit(name[1]) && digit(name[2])) {
        row = name[0] - '0';
        column = (name[1] - '0') * 10 + (name[2] - '0');
        return column < GamePlay::kMaxColumns;
    }
    return Read_Long_Cell(name, row, column);
}

}  // namespace Board_Cells

// The rule. Cells answers the two cell tests for any cell (a missing tile and the outside of the
// grid block every route) and names the band's last row and column:
//   bool HasPicture(int row, int column) const;  // the straight test: not picture-free
//   bool IsClear(int row, int column) const;     // the one-turn routes: no picture, not in play
//   int Last_Row() const;  int Last_Column() const;
// The rule holds its Cells as given: the live view by value (a pointer), the grid by reference.
template <class Cells>
class Pair_Rule {
  public:
    using Kind = Pair_Route::Kind;

    explicit Pair_Rule(Cells cells) : cells_(cells) {}

    // The rule for two tiles named (r1, c1) and (r2, c2) that show the same picture; the first
    // tile decides the order in which the routes are tried. A one-turn route's corner follows
    // from its kind: (r1, c2) horizontal first, (r2, c1) vertical first. A record, when given,
    // takes the straight test's entries: one per cell between the tiles, true when it has a
    // picture.
    Kind Decide(int r1, int c1, int r2, int c2, std::vector<bool>* straightRecord = nullptr) const;

    // The legs the rule is made of; each goes on from its end as the rule does. A step of +1
    // walks toward higher row or column numbers, -1 toward lower ones.
    // Same row or column: the straight line, else around the outer row or column they share.
    Kind Straight(int r1, int c1, int r2, int c2, std::vector<bool>* record) const;
    // Horizontal first: row r1 from the first tile to the corner (r1, c2), then column c2 from
    // the corner to the second tile.
    Kind Row_To_Corner(int r1, int c1, int r2, int c2, int step) const;
    Kind Column_From_Corner(int r1, int c1, int r2, int c2, int step) const;
    // Vertical first: column c1 from the first tile to the corner (r2, c1), then row r2 from the
    // corner to the second tile.
    Kind Column_To_Corner(int r1, int c1, int r2, int c2, int step) const;
    Kind Row_From_Corner(int r1, int c1, int r2, int c2, int step) const;

  private:
    // The second legs, from the cell `first` on.
    Kind Column_From(int r1, int c1, int r2, int c2, int step, int first) const;
    Kind Row_From(int r2, int c2, int step, int first) const;

    Cells cells_;
};

// The live board, read each time the rule asks: one decision reads only the cells its routes
// cross.
class Live_Cells {
  public:
    // Without a board every cell reads as a missing tile.
    explicit Live_Cells(const GamePlay* board) : board_(board) {}

    bool HasPicture(int row, int column) const {
        const engine::GameObject* tile = Tile(row, column);
        return !tile || Board_Cells::PictureOf(tile);
    }
    bool IsClear(int row, int column) const;
    int Last_Row() const;
    int Last_Column() const;

  private:
    const engine::GameObject* Tile(int row, int column) const {
        if (!board_ || !Board_Cells::InGrid(row, column)) return nullptr;
        return board_->squares[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]
            .get();
    }
    const GamePlay* board_;
};

// The board read once into plain arrays.
class Pair_Grid {
  public:
    static constexpr int kCells = GamePlay::kMaxRows * GamePlay::kMaxColumns;
    static int Index(int row, int column) { return row * GamePlay::kMaxColumns + column; }

    explicit Pair_Grid(const GamePlay& board);

    bool HasPicture(int row, int column) const {
        return !Board_Cells::InGrid(row, column) || hasPicture_[At(row, column)];
    }
    bool IsClear(int row, int column) const {
        return Board_Cells::InGrid(row, column) && clear_[At(row, column)];
    }
    int Last_Row() const { return lastRow_; }
    int Last_Column() const { return lastColumn_; }

    // The picture of the tile in a cell of the grid, as read.
    const engine::Sprite* Picture(int row, int column) const { return pictures_[At(row, column)]; }
    // Where the name of the tile in a cell of the grid puts it; false for a missing tile or a
    // name that gives no cell.
    bool Named_Cell(int row, int column, int& namedRow, int& namedColumn) const {
        const Named& named = named_[At(row, column)];
        namedRow = named.row;
        namedColumn = named.column;
        return named.readable;
    }

  private:
    static std::size_t At(int row, int column) {
        return static_cast<std::size_t>(Index(row, column));
    }
    struct Named {
        bool readable = false;
        std::int8_t row = 0;
        std::int8_t column = 0;
    };
    std::array<std::uint8_t, kCells> hasPicture_{};
    std::array<std::uint8_t, kCells> clear_{};
    std::array<Named, kCells> named_{};
    std::array<const engine::Sprite*, kCells> pictures_{};
    int lastRow_ = 0;
    int lastColumn_ = 0;
};

using Grid_Rule = Pair_Rule<const Pair_Grid&>;

extern template class Pair_Rule<Live_Cells>;
extern template class Pair_Rule<const Pair_Grid&>;
