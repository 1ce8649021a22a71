// The connection rules against a model written straight from their description: for each kind
// of route, the set of cells that must be empty. Thousands of seeded random boards, partially
// cleared, every same-picture pair in both orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/controller_fixture.h"

namespace {

using controller_test::Game;
using Kind = Pair_Route::Kind;

// The board as the model sees it: a picture number per cell (0 = empty cell) and positions.
struct Grid {
    // The part of the arrays in use. The arrays have the largest size, so one type fits the grid
    // of any band.
    int rows = 0, columns = 0;
    // Numbers are one higher than the game's, whose pictures start at 0, because 0 is taken here
    // for an empty cell.
    std::array<std::array<int, GamePlay::kMaxColumns>, GamePlay::kMaxRows> picture{};
    // Filled once from the live tiles; the random boards change the pictures and leave the
    // positions alone.
    std::array<std::array<engine::Vec3, GamePlay::kMaxColumns>, GamePlay::kMaxRows> position{};
    bool Empty(int r, int c) const { return picture[r][c] == 0; }
};

// The points run from the first tile to the second and are empty when the pair does not connect.
struct Expected {
    Kind kind;
    std::vector<engine::Vec3> points;
};

// Every cell in the closed range [from, to] of one line is empty.
bool RowEmpty(const Grid& g, int row, int fromColumn, int toColumn) {
    // Taking the smaller and larger end lets callers pass the range in walking direction, leftward
    // as well as rightward.
    for (int c = std::min(fromColumn, toColumn); c <= std::max(fromColumn, toColumn); ++c)
        if (!g.Empty(row, c)) return false;
    return true;
}
// The line comes first in the arguments and the range after it, so here the column stands before
// the rows.
bool ColumnEmpty(const Grid& g, int column, int fromRow, int toRow) {
    for (int r = std::min(fromRow, toRow); r <= std::max(fromRow, toRow); ++r)
        if (!g.Empty(r, column)) return false;
    return true;
}
// The open range strictly between a and b (empty when they are neighbours).
bool RowEmptyBetween(const Grid& g, int row, int a, int b) {
    // The guard for neighbours is needed. For a = 3 and b = 4 the shrunken range would be 4 to 3,
    // which RowEmpty would turn round into 3 to 4, and the two tiles themselves would count as
    // blockers.
    return std::abs(a - b) <= 1 || RowEmpty(g, row, std::min(a, b) + 1, std::max(a, b) - 1);
}
// Needs the same guard for rows one apart, for the same reason.
bool ColumnEmptyBetween(const Grid& g, int column, int a, int b) {
    return std::abs(a - b) <= 1 || ColumnEmpty(g, column, std::min(a, b) + 1, std::max(a, b) - 1);
}

// The order of the tests is part of the rule, since the first that holds wins. The caller must
// pass two different filled cells.
Expected Model(const Grid& g, int r1, int c1, int r2, int c2) {
    const engine::Vec3 a = g.position[r1][c1];
    const engine::Vec3 b = g.position[r2][c2];
    if (g.picture[r1][c1] != g.picture[r2][c2]) return {Kind::Different_Pictures, {}};
    // A sum of 1 means one step along a row or a column. Diagonal neighbours give 2 and go on to
    // the one-turn routes.
    if (std::abs(r1 - r2) + std::abs(c1 - c2) == 1) return {Kind::Neighbours, {a, b}};
    // A pair on one line is settled inside this block; it does not reach the one-turn routes.
    if (r1 == r2 || c1 == c2) {
        const bool clear =
            r1 == r2 ? RowEmptyBetween(g, r1, c1, c2) : ColumnEmptyBetween(g, c1, r1, r2);
        // A clear line comes before the way around, so two tiles on an edge with nothing between
        // them are joined straight.
        if (clear) return {Kind::Straight, {a, b}};
        // The edge routes are tried after the line proved blocked, and they look at no cell at
        // all: lying on the matching outer line is enough.
        if (r1 == r2 && r1 == 0)
            return {Kind::Around_Top, {a, {a.x, 195, a.z}, {b.x, 195, a.z}, b}};
        // The last row comes from the grid in use, so it is row 4 on a board of five rows and row
        // 9 on one of ten.
        if (r1 == r2 && r1 == g.rows - 1)
            return {Kind::Around_Bottom, {a, {a.x, -195, a.z}, {b.x, -195, a.z}, b}};
        if (c1 == c2 && c1 == 0)
            return {Kind::Around_Left, {a, {-270, a.y, a.z}, {-270, b.y, a.z}, b}};
        if (c1 == c2 && c1 == g.columns - 1)
            return {Kind::Around_Right, {a, {270, a.y, a.z}, {270, b.y, a.z}, b}};
        return {Kind::Line_Blocked, {}};
    }
    // Horizontal first: along row r1 up to and including the corner (r1, c2), then down or up
    // column c2 to the second tile.
    const int c1Next = c1 < c2 ? c1 + 1 : c1 - 1;
    // From (0, 0) to (2, 3) this asks for row 0, columns 1 to 3, and then for row 1 of column 3.
    // The first leg starts one cell on because the first tile is itself filled, and the second leg
    // leaves out the corner, already tested, and the second tile.
    if (RowEmpty(g, r1, c1Next, c2) && ColumnEmptyBetween(g, c2, r1, r2))
        return {Kind::Horizontal_First, {a, g.position[r1][c2], b}};
    // Vertical first: along column c1 up to and including the corner (r2, c1), then along row r2.
    const int r1Next = r1 < r2 ? r1 + 1 : r1 - 1;
    // For the same pair: column 0, rows 1 to 2, then row 2, columns 1 to 2. It comes second, so
    // when both routes are open the horizontal one is the answer.
    if (ColumnEmpty(g, c1, r1Next, r2) && RowEmptyBetween(g, r2, c1, c2))
        return {Kind::Vertical_First, {a, g.position[r2][c1], b}};
    return {Kind::Turns_Blocked, {}};
}

// The switch has no default, so compilers that warn about unhandled enum values can point out a
// new kind here.
const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Different_Pictures:
            return "different pictures";
        case Kind::Neighbours:
            return "neighbours";
        case Kind::Straight:
            return "straight";
        case Kind::Around_Top:
            return "around top";
        case Kind::Around_Bottom:
            return "around bottom";
        case Kind::Around_Left:
            return "around left";
        case Kind::Around_Right:
            return "around right";
        case Kind::Horizontal_First:
            return "horizontal first";
        case Kind::Vertical_First:
            return "vertical first";
        case Kind::Line_Blocked:
            return "line blocked";
        case Kind::Turns_Blocked:
            return "turns blocked";
    }
    return "?";
}

// Draws one text line per row, with a dot for an empty cell. One character per cell is enough
// because the boards use at most 7 pictures.
std::string Describe(const Grid& g) {
    std::string out;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c)
            out += g.picture[r][c] ? char('0' + g.picture[r][c]) : '.';
        out += '\n';
    }
    return out;
}

struct BandCase {
    int level;
    engine::ScreenSize screen;
    // Shrinks as the grid grows, because the ordered pairs grow with the square of the cells: a
    // full 5 by 8 board has 40 * 39 = 1560, a full 10 by 14 board 140 * 139 = 19460.
    int boards;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.screen.width << "x" << c.screen.height << ", "
        << c.boards << " boards";
}

class RulesModel : public ::testing::TestWithParam<BandCase> {};

// Plays each random board into the real game and into the model's grid side by side, then compares
// both answers pair by pair. It calls Decide_Pair and not MainLogic, so no pair is removed and the
// board stays equal to the grid.
TEST_P(RulesModel, DecisionAndPathPointsMatchTheModelOnRandomBoards) {
    const BandCase param = GetParam();
    Game game(controller_test::AtLevel(param.level, param.screen));
    GameController& gc = game.controller();
    const auto band = game.board().band();

    Grid grid;
    grid.rows = GamePlay::Rows(band);
    grid.columns = GamePlay::Columns(band);
    // The model takes its positions from the game, so a difference in points means a wrong choice
    // of cells or order, not a different layout.
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            grid.position[r][c] = game.tile(r, c).transform().localPosition;

    // A fixed seed makes a failing board come back on the next run with the same standard library.
    // Adding the level gives different levels different boards.
    std::mt19937 random(0xC0FFEEu + static_cast<unsigned>(param.level));
    // Counts by the kind the model expects, for the coverage check at the end.
    std::map<Kind, long> seen;
    long pairs = 0;
    for (int n = 0; n < param.boards; ++n) {
        // A partially cleared board: few pictures, so that many pairs share one.
        const double cleared = std::uniform_real_distribution<double>(0.0, 0.85)(random);
        const int kinds = std::uniform_int_distribution<int>(2, 7)(random);
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c) {
                const bool empty = std::bernoulli_distribution(cleared)(random);
                grid.picture[r][c] =
                    empty ? 0 : std::uniform_int_distribution<int>(1, kinds)(random);
                if (empty) {
                    game.Clear(r, c);
                } else {
                    // Shifts back to the game's numbering, where the first picture is 0.
                    game.SetPicture(r, c, grid.picture[r][c] - 1);
                }
            }

        for (int r1 = 0; r1 < grid.rows; ++r1)
            for (int c1 = 0; c1 < grid.columns; ++c1) {
                if (grid.Empty(r1, c1)) continue;
                // The second tile runs over the whole grid too, so a pair is met in both orders.
                // They are different questions: (0, 0) to (2, 3) has its horizontal-first corner
                // on (0, 3), the reverse on (2, 0).
                for (int r2 = 0; r2 < grid.rows; ++r2)
                    for (int c2 = 0; c2 < grid.columns; ++c2) {
                        if (grid.Empty(r2, c2) || (r1 == r2 && c1 == c2)) continue;
                        // Every same-picture pair; different pictures only now and then.
                        if (grid.picture[r1][c1] != grid.picture[r2][c2] && (r2 + c2 + n) % 17 != 0)
                            continue;
                        const Expected want = Model(grid, r1, c1, r2, c2);
                        gc.First_Clicked_Object = game.tile(r1, c1).ref();
                        gc.Second_Clicked_Object = game.tile(r2, c2).ref();
                        const Pair_Route got = gc.Decide_Pair();
                        gc.ForDirectConnect.clear();
                        ++pairs;
                        ++seen[want.kind];
                        const std::vector<engine::Vec3> points(got.points.begin(),
                                                               got.points.begin() + got.count);
                        // Exact comparison works because the points are tile positions or
                        // whole-number outer coordinates, with no arithmetic between.
                        if (got.kind != want.kind || points != want.points) {
                            ADD_FAILURE()
                                << "pair (" << r1 << "," << c1 << ") -> (" << r2 << "," << c2
                                << "): got " << Name(got.kind) << " with " << points.size()
                                << " points, model says " << Name(want.kind) << " with "
                                << want.points.size() << " points\n"
                                << Describe(grid);
                            // Stops at the first mismatch, since a broken rule would otherwise
                            // print thousands of boards.
                            return;
                        }
                        // The names are compared when the pictures agree; for a differing pair
                        // nothing is asked of them.
                        if (want.kind != Kind::Different_Pictures) {
                            ASSERT_EQ(gc.F, game.tile(r1, c1).name());
                            ASSERT_EQ(gc.S, game.tile(r2, c2).name());
                        }
                    }
            }
    }
    // Drops the last pair before the game is destroyed at the end of the test.
    gc.First_Clicked_Object.reset();
    gc.Second_Clicked_Object.reset();

    // The boards must have exercised every outcome, or the comparison proves little.
    for (Kind kind :
         {Kind::Different_Pictures, Kind::Neighbours, Kind::Straight, Kind::Around_Top,
          Kind::Around_Bottom, Kind::Around_Left, Kind::Around_Right, Kind::Horizontal_First,
          Kind::Vertical_First, Kind::Line_Blocked, Kind::Turns_Blocked})
        EXPECT_GT(seen[kind], 0) << Name(kind) << " never came up in " << pairs << " pairs";
}

INSTANTIATE_TEST_SUITE_P(Bands, RulesModel,
                         ::testing::Values(BandCase{1, {1920, 1080}, 1500},
                                           BandCase{5, {1920, 1080}, 800},
                                           BandCase{26, {1920, 1080}, 500},
                                           BandCase{41, {1920, 1080}, 400},
                                           BandCase{41, {1920, 1440}, 200}),
                         [](const auto& info) {
                             // Level 41 appears with two screens, so the size has to be part of
                             // the name to keep it unique, as in Level41_1920x1440.
                             return "Level" + std::to_string(info.param.level) + "_" +
                                    std::to_string(info.param.screen.width) + "x" +
                                    std::to_string(info.param.screen.height);
                         });

}  // namespace
