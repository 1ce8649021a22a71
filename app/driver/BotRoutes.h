#pragma once
// The bot's own reading of the connection rules, from what a player sees: a grid of pictures
// ("" for an empty cell). It only chooses what to tap; the game decides.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace driver {

using PictureGrid = std::vector<std::vector<std::string>>;
struct Cell {
    int row, col;
    friend bool operator==(Cell, Cell) = default;
};

// Whether a route joins the two cells: neighbours, a clear straight line, around an outer row
// or column, or one turn through empty cells.
bool Joinable(const PictureGrid& grid, Cell a, Cell b);

// The first joinable pair in reading order, skipping pairs listed in `refused` and, when
// `canTap` is given, pairs with a tile it rejects (one a finger cannot reach now).
std::optional<std::pair<Cell, Cell>> FindJoinablePair(
    const PictureGrid& grid, const std::vector<std::pair<Cell, Cell>>& refused = {},
    const std::function<bool(Cell)>& canTap = {});

}  // namespace driver
