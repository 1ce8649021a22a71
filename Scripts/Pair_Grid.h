#pragma once
// The board as the connection rules see it, read once, for a search that runs the pair test on
// many pairs of a board that does not change meanwhile: Kind_Of decides from plain arrays what
// Decide_Pair decides through the tiles, for two tiles that show the same picture.
#include <array>
#include <cstdint>

#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"

class Pair_Grid {
  public:
    static constexpr int kCells = GamePlay::kMaxRows * GamePlay::kMaxColumns;

    explicit Pair_Grid(const GamePlay& board);

    static int Index(int row, int column) { return row * GamePlay::kMaxColumns + column; }

    // The decision for the tiles now in cells a and b (indices), both showing the same picture.
    Pair_Route::Kind Kind_Of(int a, int b) const;

  private:
    // Where a tile's name puts it.
    struct Named {
        bool readable = false;
        int row = 0;
        int column = 0;
    };
    bool HasPicture(int row, int column) const;
    bool IsClear(int row, int column) const;
    Pair_Route::Kind Straight(int r1, int c1, int r2, int c2) const;
    Pair_Route::Kind Vertical_First(int r1, int c1, int r2, int c2) const;

    std::array<std::uint8_t, kCells> hasPicture_{};  // the straight test's cell test
    std::array<std::uint8_t, kCells> clear_{};       // the one-turn routes' cell test
    std::array<Named, kCells> named_{};
    int lastRow_ = 0;
    int lastColumn_ = 0;
};
