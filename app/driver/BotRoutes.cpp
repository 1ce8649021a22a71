#include "app/driver/BotRoutes.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace driver {

namespace {

bool Empty(const PictureGrid& g, int r, int c) {
    return g[r][c].empty();
}

// Every cell strictly between two cells of one row or column is empty.
bool StraightClear(const PictureGrid& g, Cell a, Cell b) {
    if (a.row == b.row) {
        for (int c = std::min(a.col, b.col) + 1; c < std::max(a.col, b.col); ++c)
            if (!Empty(g, a.row, c)) return false;
        return true;
    }
    for (int r = std::min(a.row, b.row) + 1; r < std::max(a.row, b.row); ++r)
        if (!Empty(g, r, a.col)) return false;
    return true;
}

}  // namespace

bool Joinable(const PictureGrid& g, Cell a, Cell b) {
    if (a == b || g[a.row][a.col].empty() || g[a.row][a.col] != g[b.row][b.col]) return false;
    const int lastRow = static_cast<int>(g.size()) - 1;
    const int lastCol = static_cast<int>(g[0].size()) - 1;
    if (a.row == b.row || a.col == b.col) {
        if (StraightClear(g, a, b)) return true;
        if (a.row == b.row) return a.row == 0 || a.row == lastRow;
        return a.col == 0 || a.col == lastCol;
    }
    // One turn: the corner and both legs empty.
    for (Cell corner : {Cell{a.row, b.col}, Cell{b.row, a.col}})
        if (Empty(g, corner.row, corner.col) && StraightClear(g, a, corner) &&
            StraightClear(g, corner, b))
            return true;
    return false;
}

std::optional<std::pair<Cell, Cell>> FindJoinablePair(
    const PictureGrid& g, const std::vector<std::pair<Cell, Cell>>& refused,
    const std::function<bool(Cell)>& canTap) {
    const int rows = static_cast<int>(g.size());
    const int cols = rows ? static_cast<int>(g[0].size()) : 0;
    // Only equal pictures join, so each cell is tried against the later cells of its picture:
    // the same pairs in the same reading order as trying every pair of cells.
    std::unordered_map<std::string_view, std::vector<int>> byPicture;
    for (int i = 0; i < rows * cols; ++i)
        if (const std::string& p = g[i / cols][i % cols]; !p.empty()) byPicture[p].push_back(i);
    for (int i = 0; i < rows * cols; ++i) {
        const std::string& picture = g[i / cols][i % cols];
        if (picture.empty()) continue;
        const std::vector<int>& same = byPicture.find(picture)->second;
        for (auto it = std::upper_bound(same.begin(), same.end(), i); it != same.end(); ++it) {
            Cell a{i / cols, i % cols}, b{*it / cols, *it % cols};
            if (std::find(refused.begin(), refused.end(), std::pair{a, b}) != refused.end())
                continue;
            if (Joinable(g, a, b) && (!canTap || (canTap(a) && canTap(b)))) return std::pair{a, b};
        }
    }
    return std::nullopt;
}

}  // namespace driver
