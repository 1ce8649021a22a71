// The bot's pair search against the plainest reading of it: every pair of cells in reading
// order, the first joinable one that is not refused and can be tapped.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/driver/BotRoutes.h"

namespace {

using driver::Cell;
using driver::PictureGrid;

std::optional<std::pair<Cell, Cell>> EveryPair(const PictureGrid& g,
                                               const std::vector<std::pair<Cell, Cell>>& refused,
                                               const std::function<bool(Cell)>& canTap) {
    const int rows = static_cast<int>(g.size());
    const int cols = static_cast<int>(g[0].size());
    for (int i = 0; i < rows * cols; ++i)
        for (int j = i + 1; j < rows * cols; ++j) {
            const Cell a{i / cols, i % cols}, b{j / cols, j % cols};
            bool skip = false;
            for (const auto& r : refused) skip = skip || (r.first == a && r.second == b);
            if (!skip && driver::Joinable(g, a, b) && (!canTap || (canTap(a) && canTap(b))))
                return std::pair{a, b};
        }
    return std::nullopt;
}

// Boards of each band's shape, from nearly full to sparse, few pictures to many; some with
// refused pairs (taken from the search itself) and cells a finger cannot reach.
TEST(BotPairs, TheFirstPairInReadingOrderAsWhenEveryPairIsTried) {
    const std::pair<int, int> shapes[] = {{5, 8}, {7, 10}, {9, 12}, {10, 14}};
    std::mt19937 random(11);
    int found = 0, none = 0;
    for (int round = 0; round < 400; ++round) {
        const auto [rows, cols] = shapes[round % 4];
        const int pictures = 2 + static_cast<int>(random() % 30);
        const int emptyPercent = static_cast<int>(random() % 90);
        PictureGrid g(static_cast<std::size_t>(rows), std::vector<std::string>(cols));
        for (auto& line : g)
            for (auto& cell : line)
                if (static_cast<int>(random() % 100) >= emptyPercent)
                    cell = std::to_string(1 + random() % pictures);
        std::vector<std::pair<Cell, Cell>> refused;
        std::function<bool(Cell)> canTap;
        if (round % 3 == 1)
            canTap = [blocked = static_cast<int>(random() % cols)](Cell c) {
                return c.col != blocked;
            };
        for (int k = 0; k < 4; ++k) {
            const auto expected = EveryPair(g, refused, canTap);
            const auto got = driver::FindJoinablePair(g, refused, canTap);
            ASSERT_EQ(got.has_value(), expected.has_value()) << "round " << round;
            if (!expected) {
                ++none;
                break;
            }
            ++found;
            EXPECT_TRUE(got->first == expected->first && got->second == expected->second)
                << "round " << round << ": " << got->first.row << "," << got->first.col << " - "
                << got->second.row << "," << got->second.col;
            refused.push_back(*expected);  // the next search must pass over it
        }
    }
    // Both outcomes were met often, so the comparison covered each.
    EXPECT_GT(found, 200);
    EXPECT_GT(none, 50);
}

}  // namespace
