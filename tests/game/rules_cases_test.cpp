// The connection test on hand-made boards: each outcome of the rules with its path points and
// whether the first tile's scale is put back, through MainLogic on the real game screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Scripts/Pair_Grid.h"
#include "game/controller_fixture.h"

namespace {

using controller_test::AtLevel;
using controller_test::Game;
using Kind = Pair_Route::Kind;

// Row first, then column, both counted from 0: {3, 4} is the right-hand neighbour of {3, 3}, and
// row 0 is the top row.
struct Cell {
    int r, c;
};

// The table fills this struct by position, so a field moved or inserted here shifts the values of
// the rows below without a name to warn about it. The pair needs two entries, because the test
// reads index 0 and 1 unchecked.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Picks the grid: going by the case names, level 1 plays on 5 by 8, level 5 on 7 by 10 and
    // level 41 on 10 by 14. Cells must fit the grid of their level.
    int level;
    bool fullBoard;            // every other cell holds a tile (pictures that never match the pair)
    std::vector<Cell> pair;    // first, second; both get picture 0
    std::vector<Cell> others;  // further tiles, picture 1 (on an otherwise empty board)
    std::vector<Cell> cleared;  // cells emptied on a full board
    // 0 makes the second tile match the first; 1 makes the pair differ.
    int secondPicture;          // picture of the second tile
    Kind kind;
    // Must be set for Horizontal_First and Vertical_First, where the test dereferences it. Other
    // kinds leave it empty.
    std::optional<Cell> corner;  // one-turn routes
    // A y for the routes around the top and bottom, an x for those around the left and right.
    float outer;                 // edge routes: the fixed outer coordinate
    // True for different pictures and for a blocked line, false for a found route and also for
    // blocked turns: the two ways of failing on position differ here.
    bool resetsScale;
};

// Fills the outer field of rows that take no edge route. The test does not read the field for
// those kinds, so 0 is not an expected coordinate.
constexpr float kNone = 0;

// Most rows are decided by one or two tiles. In
// SecondLegBlockedByAnotherTileTakesTheVerticalFirstRoute, row 0 is free as far as the corner (0,
// 3), but the tile on (2, 3) stops the way down to (3, 3). The other route, down column 0 to (3,
// 0) and along row 3, is free and is taken.
const Case kCases[] = {
    // Outcome: different pictures.
    {"DifferentPicturesNeverConnectEvenAsNeighbours",
     5,
     false,
     {{3, 3}, {3, 4}},
     {},
     {},
     1,
     Kind::Different_Pictures,
     {},
     kNone,
     true},
    // Outcome: neighbours, or straight line clear.
    {"NeighboursConnectWhateverSurroundsThem",
     5,
     true,
     {{3, 3}, {4, 3}},
     {},
     {},
     0,
     Kind::Neighbours,
     {},
     kNone,
     false},
    {"SameRowWithEveryCellBetweenEmptyConnectsStraight",
     5,
     false,
     {{3, 1}, {3, 8}},
     {{2, 4}, {4, 4}},
     {},
     0,
     Kind::Straight,
     {},
     kNone,
     false},
    {"ColumnZeroWithTheLineClearConnectsStraightNotAroundTheEdge",
     5,
     false,
     {{1, 0}, {5, 0}},
     {{3, 1}},
     {},
     0,
     Kind::Straight,
     {},
     kNone,
     false},
    // Outcome: edge route.
    {"TopRowBlockedRunsAroundTheTop",
     5,
     false,
     {{0, 2}, {0, 6}},
     {{0, 4}},
     {},
     0,
     Kind::Around_Top,
     {},
     195,
     false},
    {"BottomRowOfSevenByTenBlockedRunsAroundTheBottom",
     5,
     false,
     {{6, 7}, {6, 1}},
     {{6, 3}},
     {},
     0,
     Kind::Around_Bottom,
     {},
     -195,
     false},
    {"LeftColumnBlockedRunsAroundTheLeft",
     5,
     false,
     {{5, 0}, {1, 0}},
     {{3, 0}},
     {},
     0,
     Kind::Around_Left,
     {},
     -270,
     false},
    {"RightColumnBlockedRunsAroundTheRight",
     5,
     false,
     {{0, 9}, {6, 9}},
     {{2, 9}},
     {},
     0,
     Kind::Around_Right,
     {},
     270,
     false},
    {"BottomRowOfFiveByEightIsRowFour",
     1,
     true,
     {{4, 0}, {4, 7}},
     {},
     {},
     0,
     Kind::Around_Bottom,
     {},
     -195,
     false},
    {"RightColumnOfTenByFourteenIsColumnThirteen",
     41,
     true,
     {{0, 13}, {9, 13}},
     {},
     {},
     0,
     Kind::Around_Right,
     {},
     270,
     false},
    {"BottomRowOfTenByFourteenIsRowNine",
     41,
     true,
     {{9, 12}, {9, 0}},
     {},
     {},
     0,
     Kind::Around_Bottom,
     {},
     -195,
     false},
    // Outcome: same line blocked, not on the matching outer line.
    {"MiddleRowWithOneTileBetweenDoesNotConnectEvenWithEmptyRowsAround",
     5,
     false,
     {{3, 2}, {3, 6}},
     {{3, 4}},
     {},
     0,
     Kind::Line_Blocked,
     {},
     kNone,
     true},
    {"RowFourOfSevenByTenIsNotTheBottomRow",
     5,
     false,
     {{4, 1}, {4, 7}},
     {{4, 3}},
     {},
     0,
     Kind::Line_Blocked,
     {},
     kNone,
     true},
    {"TopAndBottomOfAMiddleColumnDoNotConnectAroundTheBoard",
     5,
     false,
     {{0, 4}, {6, 4}},
     {{3, 4}},
     {},
     0,
     Kind::Line_Blocked,
     {},
     kNone,
     true},
    {"LastColumnOfFiveByEightIsNotARouteOnSevenByTen",
     5,
     false,
     {{0, 7}, {6, 7}},
     {{3, 7}},
     {},
     0,
     Kind::Line_Blocked,
     {},
     kNone,
     true},
    // Outcome: one-turn route.
    {"BothOneTurnRoutesOpenTheHorizontalFirstWins",
     5,
     false,
     {{0, 0}, {2, 3}},
     {},
     {},
     0,
     Kind::Horizontal_First,
     Cell{0, 3},
     kNone,
     false},
    {"OtherOrderHasItsOwnHorizontalFirstCorner",
     5,
     false,
     {{2, 3}, {0, 0}},
     {},
     {},
     0,
     Kind::Horizontal_First,
     Cell{2, 0},
     kNone,
     false},
    {"HorizontalLegBlockedTakesTheVerticalFirstRoute",
     5,
     false,
     {{0, 0}, {2, 3}},
     {{0, 2}},
     {},
     0,
     Kind::Vertical_First,
     Cell{2, 0},
     kNone,
     false},
    {"SecondLegBlockedByAnotherTileTakesTheVerticalFirstRoute",
     5,
     false,
     {{0, 0}, {3, 3}},
     {{2, 3}},
     {},
     0,
     Kind::Vertical_First,
     Cell{3, 0},
     kNone,
     false},
    {"UpwardAndLeftwardWalks",
     5,
     false,
     {{5, 8}, {1, 2}},
     {},
     {},
     0,
     Kind::Horizontal_First,
     Cell{5, 2},
     kNone,
     false},
    {"CornerCellsFreedOnAFullBoard",
     26,
     true,
     {{4, 9}, {1, 5}},
     {},
     {{4, 8}, {4, 7}, {4, 6}, {4, 5}, {3, 5}, {2, 5}},
     0,
     Kind::Horizontal_First,
     Cell{4, 5},
     kNone,
     false},
    // Outcome: both one-turn routes blocked; the scale is left alone.
    {"ZShapeNeedsTwoTurnsAndDoesNotConnect",
     5,
     false,
     {{0, 0}, {2, 3}},
     {{0, 3}, {2, 0}},
     {},
     0,
     Kind::Turns_Blocked,
     {},
     kNone,
     false},
    {"UShapeNeedsTwoTurnsAndDoesNotConnect",
     5,
     false,
     {{1, 1}, {2, 4}},
     {{1, 2}, {2, 1}},
     {},
     0,
     Kind::Turns_Blocked,
     {},
     kNone,
     false},
    {"VerticalFirstSecondLegBlocked",
     5,
     false,
     {{0, 0}, {3, 3}},
     {{0, 1}, {3, 2}},
     {},
     0,
     Kind::Turns_Blocked,
     {},
     kNone,
     false},
};

// Holds no state: the test body builds a new Game for each row, so tiles, score and path points
// cannot leak from one case into the next.
class Rules : public ::testing::TestWithParam<Case> {};

// Decides the same pair twice, first through Decide_Pair for the kind alone, then through
// MainLogic for the effects. The expected points are built from the live tile positions, so the
// test checks which cells a path visits and not where the layout puts them.
TEST_P(Rules, MainLogicTakesTheRouteWithItsPathPoints) {
    const Case& k = GetParam();
    Game game(AtLevel(k.level));
    GameController& gc = game.controller();
    // Starts from an empty board, so that what blocks a route is just what the case places below.
    game.ClearAll();
    // The filler formula yields 2 to 11. Cell (4, 7), for example, gets 2 + (12 + 7) % 10 = 11.
    if (k.fullBoard) {
        // Pictures 2.. never equal the pair's picture 0 or 1.
        for (int r = 0; r < game.rows(); ++r)
            for (int c = 0; c < game.columns(); ++c) game.SetPicture(r, c, 2 + (r * 3 + c) % 10);
        // Has to follow the fill, which would cover the holes again. CornerCellsFreedOnAFullBoard
        // opens (4, 8) to (4, 5), then (3, 5) and (2, 5), which is exactly the horizontal-first
        // way from (4, 9) to (1, 5).
        for (Cell cell : k.cleared) game.Clear(cell.r, cell.c);
    }
    for (Cell cell : k.others) game.SetPicture(cell.r, cell.c, 1);
    // The pair is placed last, so it replaces whatever filler already lies on its two cells.
    const Cell a = k.pair[0], b = k.pair[1];
    game.SetPicture(a.r, a.c, 0);
    game.SetPicture(b.r, b.c, k.secondPicture);

    engine::GameObject& first = game.tile(a.r, a.c);
    engine::GameObject& second = game.tile(b.r, b.c);
    // Positions are copied before MainLogic runs, so the expectation does not depend on anything
    // that call does to the tiles.
    const engine::Vec3 pa = first.transform().localPosition;
    const engine::Vec3 pb = second.transform().localPosition;
    // Stays empty for the outcomes without a route; further down, that emptiness also decides
    // whether a removal is expected.
    std::vector<engine::Vec3> want;
    switch (k.kind) {
        case Kind::Neighbours:
        case Kind::Straight:
            want = {pa, pb};
            break;
        case Kind::Around_Top:
        case Kind::Around_Bottom:
            // Out from the first tile at its own x, across on the outer line, and back in at the
            // second tile's x. Both outer points take their z from the first tile.
            want = {pa, {pa.x, k.outer, pa.z}, {pb.x, k.outer, pa.z}, pb};
            break;
        case Kind::Around_Left:
        case Kind::Around_Right:
            // The same detour turned by a quarter: y is kept while x moves to the outer line.
            want = {pa, {k.outer, pa.y, pa.z}, {k.outer, pb.y, pa.z}, pb};
            break;
        case Kind::Horizontal_First:
        case Kind::Vertical_First:
            // An empty cell still has its tile object, so the corner's position can be read from
            // it although no picture is shown there.
            want = {pa, game.tile(k.corner->r, k.corner->c).transform().localPosition, pb};
            break;
        // Different pictures, a blocked line and blocked turns end here with no points.
        default:
            break;
    }

    // Half size is a marker: it differs from the 1.0 a reset writes, so both "put back" and "left
    // alone" can be told apart afterwards. Both values are exact in a float, which permits the
    // plain equality checks.
    first.transform().localScale = {0.5f, 0.5f, 0.5f};
    // The two references are set directly; no click is simulated. Which tile is first matters,
    // because it fixes the start of the path and the corner of a one-turn route.
    gc.First_Clicked_Object = first.ref();
    gc.Second_Clicked_Object = second.ref();
    EXPECT_EQ(gc.Decide_Pair().kind, k.kind);
    // A straight-line test leaves its record in this vector. Emptying it gives MainLogic a clean
    // start, and the check after the call then speaks for MainLogic alone.
    gc.ForDirectConnect.clear();

    gc.MainLogic();
    // The game is new, so the list holds the points of this one pair, or nothing when there is no
    // route.
    EXPECT_EQ(gc.LinePos, want);
    EXPECT_TRUE(gc.ForDirectConnect.empty());
    EXPECT_EQ(first.transform().localScale.x, k.resetsScale ? 1.0f : 0.5f);
    EXPECT_EQ(first.transform().localScale.z, k.resetsScale ? 1.0f : 0.5f);
    // A route starts the removal at once (both tiles are empty cells from its first step); no
    // route leaves the board as it was.
    const bool removed = !want.empty();
    // A null sprite is how an empty cell shows itself. No frame is stepped between the call and
    // this check.
    EXPECT_EQ(Game::image(first).sprite == nullptr, removed);
    EXPECT_EQ(Game::image(second).sprite == nullptr, removed);
    // One removed pair is worth one point, counted from the 0 of a new game.
    EXPECT_EQ(gc.Score, removed ? 1 : 0);
}

// Without the name function the cases would be listed by index, and a failure would not tell which
// board it was.
INSTANTIATE_TEST_SUITE_P(Outcomes, Rules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it, failures would print the parameter as raw bytes.
void PrintTo(const Case& k, std::ostream* os) {
    *os << k.name;
}

TEST(RulesStraight, RecordsOneEntryPerCellBetweenTheTilesFromTheFirstTileOn) {
    Game game(AtLevel(5));
    GameController& gc = game.controller();
    game.ClearAll();
    game.SetPicture(3, 7, 0);
    game.SetPicture(3, 1, 0);
    // The blocker is the second cell met when walking from column 7. A record made from the other
    // end would have its true at index 3 instead of 1, so the comparison below also pins the
    // direction.
    game.SetPicture(3, 5, 1);
    gc.First_Clicked_Object = game.tile(3, 7).ref();
    gc.Second_Clicked_Object = game.tile(3, 1).ref();
    // The arguments are row and column of the first tile, then of the second. Row 3 is neither top
    // nor bottom on this grid, so a blocked line has no way around.
    const Pair_Route route = gc.DirectConnect(3, 7, 3, 1);
    EXPECT_EQ(route.kind, Kind::Line_Blocked);
    // Columns 6, 5, 4, 3, 2: walking from the first tile toward the second.
    EXPECT_EQ(gc.ForDirectConnect, (std::vector<bool>{false, true, false, false, false}));
    gc.ForDirectConnect.clear();

    // MainLogic leaves the scratch empty whatever it decided.
    gc.MainLogic();
    EXPECT_TRUE(gc.ForDirectConnect.empty());
    // The names of the two tiles, row digit before column, in the order they were chosen.
    EXPECT_EQ(gc.F, "37");
    EXPECT_EQ(gc.S, "31");
}

// Level 41 is needed for columns above 9. If a single digit were read as the column, "310" and
// "312" would both land in column 1 and the two tiles would look like one cell.
TEST(RulesNames, ColumnsAboveNineAreReadFromTheWholeRestOfTheName) {
    // "310" is row 3, column 10: the row is the first character, the column all the rest.
    Game game(AtLevel(41));
    GameController& gc = game.controller();
    game.ClearAll();
    game.SetPicture(3, 10, 0);
    game.SetPicture(3, 12, 0);
    gc.First_Clicked_Object = game.tile(3, 10).ref();
    gc.Second_Clicked_Object = game.tile(3, 12).ref();
    EXPECT_EQ(game.tile(3, 10).name(), "310");
    EXPECT_EQ(gc.Decide_Pair().kind, Kind::Straight);
    gc.ForDirectConnect.clear();

    // Column 11 is the one cell between the pair, so this tile alone turns the straight line into
    // a blocked one.
    game.SetPicture(3, 11, 1);
    EXPECT_EQ(gc.Decide_Pair().kind, Kind::Line_Blocked);
    gc.ForDirectConnect.clear();
}

// Each named walk, called on its own, walks its own leg in its own direction and goes on as the
// rule does: to the second leg when its first leg is clear, to the other route when blocked.
struct Walk_Case {
    const char* walk;
    // A pointer to a member function lets one loop run all the walks. The four numbers are first
    // row, first column, second row, second column.
    Pair_Route (GameController::*call)(int, int, int, int) const;
    // The two cells must lie in the walk's direction: a walk to the right needs the second column
    // to be larger, a walk up needs the second row to be smaller.
    Cell first, second;
    std::vector<Cell> blockers;  // tiles that never match the pair
    Kind kind;
    std::optional<Cell> corner;
};

// The order of the rule shows in the outcomes. A blocked leg of the horizontal-first route falls
// through to the vertical-first one, while a blocked leg of the vertical-first route ends in
// Turns_Blocked, since nothing is left to try.
TEST(RulesWalks, EachNamedWalkGoesOnAsTheRuleDoes) {
    using G = GameController;
    // The unblocked UpToDown row runs on a board where the horizontal-first route is open too. It
    // still expects the vertical-first corner (4, 1), which shows that the call starts at its own
    // leg and does not restart the whole decision.
    const Walk_Case cases[] = {
        {"LeftToRight",
         &G::Check_Selected____Left__to__Right____Positive,
         {1, 1},
         {4, 5},
         {},
         Kind::Horizontal_First,
         Cell{1, 5}},
        {"LeftToRight blocked",
         &G::Check_Selected____Left__to__Right____Positive,
         {1, 1},
         {4, 5},
         {{1, 3}},
         Kind::Vertical_First,
         Cell{4, 1}},
        {"RightToLeft",
         &G::Check_Selected____Right__to__Left____Negative,
         {1, 5},
         {4, 1},
         {},
         Kind::Horizontal_First,
         Cell{1, 1}},
        {"ToDown",
         &G::Check_Selected___to__Down____Positive,
         {1, 1},
         {4, 5},
         {},
         Kind::Horizontal_First,
         Cell{1, 5}},
        {"ToDown blocked",
         &G::Check_Selected___to__Down____Positive,
         {1, 1},
         {4, 5},
         {{2, 5}},
         Kind::Vertical_First,
         Cell{4, 1}},
        {"ToUp",
         &G::Check_Selected___to__UP____Negative,
         {4, 1},
         {1, 5},
         {},
         Kind::Horizontal_First,
         Cell{4, 5}},
        {"UpToDown",
         &G::Check_Selected____Up__to__Down____Positive,
         {1, 1},
         {4, 5},
         {},
         Kind::Vertical_First,
         Cell{4, 1}},
        {"UpToDown blocked",
         &G::Check_Selected____Up__to__Down____Positive,
         {1, 1},
         {4, 5},
         {{2, 1}},
         Kind::Turns_Blocked,
         {}},
        {"DownToUp",
         &G::Check_Selected____Down__to__Up____Negative,
         {4, 1},
         {1, 5},
         {},
         Kind::Vertical_First,
         Cell{1, 1}},
        {"ToRight",
         &G::Check_Selected___to__RIGHT____Positive,
         {1, 1},
         {4, 5},
         {},
         Kind::Vertical_First,
         Cell{4, 1}},
        {"ToRight blocked",
         &G::Check_Selected___to__RIGHT____Positive,
         {1, 1},
         {4, 5},
         {{4, 3}},
         Kind::Turns_Blocked,
         {}},
        {"ToLeft",
         &G::Check_Selected___to__LEFT____Negative,
         {1, 5},
         {4, 1},
         {},
         Kind::Vertical_First,
         Cell{4, 5}},
    };
    Game game(AtLevel(5));
    GameController& gc = game.controller();
    for (const Walk_Case& k : cases) {
        SCOPED_TRACE(k.walk);
        // One game serves all rows, so the previous row's pair and blockers must go first.
        game.ClearAll();
        for (Cell cell : k.blockers) game.SetPicture(cell.r, cell.c, 1);
        game.SetPicture(k.first.r, k.first.c, 0);
        game.SetPicture(k.second.r, k.second.c, 0);
        engine::GameObject& first = game.tile(k.first.r, k.first.c);
        engine::GameObject& second = game.tile(k.second.r, k.second.c);
        gc.First_Clicked_Object = first.ref();
        gc.Second_Clicked_Object = second.ref();
        // The inner parentheses are required, because a call binds tighter than the .* operator.
        const Pair_Route route = (gc.*k.call)(k.first.r, k.first.c, k.second.r, k.second.c);
        EXPECT_EQ(route.kind, k.kind);
        // Only the first count entries of the points belong to the route, so the rest is cut off
        // before comparing.
        const std::vector<engine::Vec3> points(route.points.begin(),
                                               route.points.begin() + route.count);
        if (k.corner)
            EXPECT_EQ(points, (std::vector<engine::Vec3>{
                                  first.transform().localPosition,
                                  game.tile(k.corner->r, k.corner->c).transform().localPosition,
                                  second.transform().localPosition}));
        else
            EXPECT_TRUE(points.empty());
    }
}

// Tile names: the row digit, then the column as the decimal number that makes up the rest.
TEST(RulesNames, ANameGivesItsCellOnlyWhenItIsARowDigitAndAColumnOfTheGrid) {
    // Row and column matter for readable names alone; the zeros in the other rows are fillers.
    struct Name {
        const char* text;
        bool readable;
        int row, column;
    };
    // Column 13 is accepted and 14 is not. "1013" is row 1 with the rest "013", so a leading zero
    // in the column does no harm and gives 13.
    const Name names[] = {
        {"05", true, 0, 5},   {"99", true, 9, 9},    {"312", true, 3, 12}, {"913", true, 9, 13},
        {"314", false, 0, 0}, {"1013", true, 1, 13}, {"3", false, 0, 0},   {"", false, 0, 0},
        {"x5", false, 0, 0},  {"3x", false, 0, 0},   {"31x", false, 0, 0}, {"3 1", false, 0, 0},
    };
    for (const Name& n : names) {
        // Starting at -1 keeps an output that was not written from passing as row or column 0.
        int row = -1, column = -1;
        const bool readable = Board_Cells::ReadCell(n.text, row, column);
        EXPECT_EQ(readable, n.readable) << '"' << n.text << '"';
        // On a refused name the outputs are left unchecked, and a wrong verdict is reported once,
        // not three times.
        if (readable && n.readable) {
            EXPECT_EQ(row, n.row) << n.text;
            EXPECT_EQ(column, n.column) << n.text;
        }
    }
}

// Both pairs are neighbours and add two points each, so four points in order of play are expected.
TEST(RulesLinePos, ASecondRouteIsAppendedBehindARemovalStillRunning) {
    Game game(AtLevel(5));
    GameController& gc = game.controller();
    game.ClearAll();
    game.SetPicture(0, 0, 0);
    game.SetPicture(0, 1, 0);
    game.SetPicture(5, 5, 1);
    game.SetPicture(5, 6, 1);
    gc.First_Clicked_Object = game.tile(0, 0).ref();
    gc.Second_Clicked_Object = game.tile(0, 1).ref();
    // The world is not stepped after this call, so the first removal is still under way when the
    // second pair is decided.
    gc.MainLogic();
    gc.First_Clicked_Object = game.tile(5, 5).ref();
    gc.Second_Clicked_Object = game.tile(5, 6).ref();
    gc.MainLogic();
    const std::vector<engine::Vec3> both{
        game.tile(0, 0).transform().localPosition, game.tile(0, 1).transform().localPosition,
        game.tile(5, 5).transform().localPosition, game.tile(5, 6).transform().localPosition};
    EXPECT_EQ(gc.LinePos, both);
}

}  // namespace
