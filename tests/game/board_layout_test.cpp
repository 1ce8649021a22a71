// The board builder's start: level bands, the board rectangle's fit, tile positions, sizes and
// names, and the two diagnostic lines.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/board_fixture.h"

namespace {

using board_test::kTall;
using board_test::kWide;
using board_test::MainScreen;
using board_test::Options;

// Ties a level to what must follow from it at the start: grid size, Random_Limit, background
// sprite name and seconds on the timer. The stream operator makes a failing case print as "level
// 26" rather than as raw bytes.
struct BandCase {
    int level;
    int rows, columns;
    int randomLimit;
    const char* background;
    float seconds;
    friend std::ostream& operator<<(std::ostream& os, const BandCase& c) {
        return os << "level " << c.level;
    }
};

class LevelBand : public ::testing::TestWithParam<BandCase> {};

// Builds a whole screen at the case's level and reads the result back, without calling the builder
// itself, so the path from level number to finished board is covered. Grid, tile flags,
// background, timer and heading are checked on one screen because they all depend on that one
// number.
TEST_P(LevelBand, BuildsTheBandsGridBackgroundAndTimer) {
    const BandCase& c = GetParam();
    MainScreen screen(Options{.level = c.level});
    GamePlay& board = screen.board();

    // CardToSet holds one entry for each tile of the band, so level 5 with 7 rows and 10 columns
    // needs 70.
    EXPECT_EQ(board.CardToSet.size(), static_cast<std::size_t>(c.rows * c.columns));
    // Walks the full kMaxRows by kMaxColumns array and not just the band, so a tile left outside
    // it fails too. At level 1 the cell 4,7 must be filled, while 5,0 and 0,8 must be empty.
    for (int r = 0; r < GamePlay::kMaxRows; ++r)
        for (int col = 0; col < GamePlay::kMaxColumns; ++col) {
            const bool inBand = r < c.rows && col < c.columns;
            const auto& cell =
                board.squares[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
            EXPECT_EQ(static_cast<bool>(cell), inBand) << "cell " << r << "," << col;
            if (inBand) {
                EXPECT_TRUE(MainScreen::picture(*cell))
                    << "a new board has a picture on every tile";
                EXPECT_TRUE(cell->GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard);
            }
        }
    EXPECT_EQ(board.Random_Limit, c.randomLimit);

    // The background is reached by position, as the second child of the board's own object, so a
    // new child inserted before it would make this read a different object. The two checks after
    // it are ASSERTs because the sprite is dereferenced next.
    auto* background = board.transform().GetChild(1).gameObject().GetComponent<engine::Image>();
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->sprite);
    EXPECT_EQ(background->sprite->name, c.background);

    // The first frame has already counted down once.
    EXPECT_FLOAT_EQ(screen.timer().timeleft1, c.seconds);
    // timeleft1 keeps the full allowance while timeLeft runs down, so only timeLeft is short by
    // one frame's deltaTime.
    EXPECT_FLOAT_EQ(screen.timer().timeLeft, c.seconds - screen.world.time().deltaTime);
    // The heading shows the level as given, even below 1: level -3 plays on the first band's grid
    // but still reads -3 after the line break.
    EXPECT_EQ(board.Level_Text->text, "Stage\n" + std::to_string(c.level));
}

// The levels sit on both sides of each boundary: 4 and 5, 25 and 26, 40 and 41. Zero and negative
// levels must fall into the first band. Level 3 gets 60 seconds while 2 and 4 get 80, so the time
// cannot be derived from the band alone.
INSTANTIATE_TEST_SUITE_P(Levels, LevelBand,
                         ::testing::Values(BandCase{-3, 5, 8, 12, "Five_eight", 80},
                                           BandCase{0, 5, 8, 12, "Five_eight", 80},
                                           BandCase{1, 5, 8, 12, "Five_eight", 80},
                                           BandCase{2, 5, 8, 12, "Five_eight", 80},
                                           BandCase{3, 5, 8, 12, "Five_eight", 60},
                                           BandCase{4, 5, 8, 12, "Five_eight", 80},
                                           BandCase{5, 7, 10, 14, "seven_ten", 200},
                                           BandCase{25, 7, 10, 14, "seven_ten", 200},
                                           BandCase{26, 9, 12, 18, "nighen_twelve", 300},
                                           BandCase{40, 9, 12, 18, "nighen_twelve", 300},
                                           BandCase{41, 10, 14, 24, "ten_fourteen", 480},
                                           BandCase{250, 10, 14, 24, "ten_fourteen", 480}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the sign is spelled out and -3 becomes "minus3".
                             int l = info.param.level;
                             return (l < 0 ? "minus" + std::to_string(-l) : std::to_string(l));
                         });

// Asks BandOf directly, which needs no screen and lets both ends of the int range be tried. The
// lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
TEST(LevelBand, BoundariesAndExtremes) {
    EXPECT_EQ(GamePlay::BandOf(4), GamePlay::Band::Five_Eight);
    EXPECT_EQ(GamePlay::BandOf(5), GamePlay::Band::Seven_Ten);
    EXPECT_EQ(GamePlay::BandOf(26), GamePlay::Band::Nine_Twelve);
    EXPECT_EQ(GamePlay::BandOf(41), GamePlay::Band::Ten_Fourteen);
    EXPECT_EQ(GamePlay::BandOf(-2147483647 - 1), GamePlay::Band::Five_Eight);
    EXPECT_EQ(GamePlay::BandOf(2147483647), GamePlay::Band::Ten_Fourteen);
}

TEST(ScreenShape, SixteenByNineLandscapeIsWide) {
    EXPECT_FALSE(GamePlay::IsTallScreen(1920, 1080));
    EXPECT_FALSE(GamePlay::IsTallScreen(1778, 1000));
    EXPECT_TRUE(GamePlay::IsTallScreen(1777, 1000));
    EXPECT_TRUE(GamePlay::IsTallScreen(1024, 768));
    EXPECT_TRUE(GamePlay::IsTallScreen(1080, 1920));
}

// With changed false, the aspect ratio falls in a range that FitRect must leave alone, and the two
// corner values are ignored. That is why those rows can leave them empty.
struct FitCase {
    int width, height;
    bool changed;
    engine::Vec2 lowerLeft, upperRight;
    friend std::ostream& operator<<(std::ostream& os, const FitCase& c) {
        return os << c.width << "x" << c.height;
    }
};

class BoardRectFit : public ::testing::TestWithParam<FitCase> {};

// Runs FitRect on a bare rectangle in a quiet world, with no game screen. The width and height are
// passed as arguments, so each ratio can be tried without resizing anything.
TEST_P(BoardRectFit, SetsTheInsetsOfItsAspectRange) {
    const FitCase& c = GetParam();
    engine::HeadlessBackend backend;
    engine::World world(backend, engine::WorldConfig::Quiet());
    auto& parent = world.CreateObject("Canvas");
    parent.transform().SetSize({1920, 1080});
    auto& rect = world.CreateObject("S", &parent.transform());
    rect.transform().Stretch();
    // These starting offsets match no row of the table, so a rectangle left alone can be told
    // apart from one that was given insets.
    const engine::Vec2 before{7, 9}, beforeMax{-11, -13};
    rect.transform().SetOffsets(before, beforeMax);

    GamePlay::FitRect(rect.transform(), c.width, c.height);

    // An unchanged case expects the starting offsets back, not zeros: 1340x1000 must still have 7,
    // 9 and -11, -13 after the call.
    const engine::Vec2 wantMin = c.changed ? c.lowerLeft : before;
    const engine::Vec2 wantMax = c.changed ? c.upperRight : beforeMax;
    EXPECT_FLOAT_EQ(rect.transform().offsetMin().x, wantMin.x);
    EXPECT_FLOAT_EQ(rect.transform().offsetMin().y, wantMin.y);
    EXPECT_FLOAT_EQ(rect.transform().offsetMax().x, wantMax.x);
    EXPECT_FLOAT_EQ(rect.transform().offsetMax().y, wantMax.y);
}

// The rows probe the edges of each range, because an exact limit often belongs to neither
// neighbour: 1.339 sets insets, 1.34 sets none, and 1.4 sets others. The tall or wide decision
// matters as well. 1777x1000 keeps its offsets while 1778x1000, one pixel wider, gets 500, 250.
// Among the wide rows the lower inset shrinks as the screen gets longer: 250, then 130 at 2.0, 100
// at 2.03 and 50 at 2.061.
INSTANTIATE_TEST_SUITE_P(
    Aspects, BoardRectFit,
    ::testing::Values(
        // tall screens
        FitCase{1024, 768, true, {500, 50}, {-50, -50}},   // 1.333
        FitCase{1339, 1000, true, {500, 50}, {-50, -50}},  // just below 1.34
        FitCase{1340, 1000, false, {}, {}},                // exactly 1.34
        FitCase{1400, 1000, true, {600, 50}, {-50, -50}},  // 1.4
        FitCase{1440, 1000, false, {}, {}},                // exactly 1.44
        FitCase{1600, 1000, false, {}, {}},                // 16:10
        FitCase{1777, 1000, false, {}, {}},                // tall by a hair, aspect far above 1.44
        FitCase{1080, 1920, true, {500, 50}, {-50, -50}},  // portrait
        // wide screens
        FitCase{1920, 1080, true, {500, 250}, {-50, -45}},  // 16:9 exactly: wide, 1.78
        FitCase{1778, 1000, true, {500, 250}, {-50, -45}},  // wide by a hair
        FitCase{1799, 1000, true, {500, 250}, {-50, -45}},
        FitCase{1800, 1000, false, {}, {}},  // exactly 1.8
        FitCase{1900, 1000, false, {}, {}}, FitCase{1999, 1000, false, {}, {}},
        FitCase{2000, 1000, true, {500, 130}, {-50, -45}},  // exactly 2.0
        FitCase{2160, 1080, true, {500, 130}, {-50, -45}},  // 18:9
        FitCase{2030, 1000, true, {500, 100}, {-50, -45}},
        FitCase{2060, 1000, false, {}, {}},  // exactly 2.06
        FitCase{2061, 1000, true, {500, 50}, {-50, -50}},
        FitCase{2340, 1080, true, {500, 50}, {-50, -50}},  // 19.5:9
        FitCase{2200, 1000, false, {}, {}},                // exactly 2.2
        FitCase{2400, 1080, false, {}, {}}));              // 20:9

// Checks that start-up applies the fit to S by itself, since the test does not call FitRect. The
// numbers are those of the 1920x1080 row in the table above.
TEST(BoardRectFit, TheGameScreenFitsSAtStart) {
    MainScreen screen(Options{.screen = kWide});
    engine::Transform& s = screen.board().S->transform();
    EXPECT_FLOAT_EQ(s.offsetMin().x, 500);
    EXPECT_FLOAT_EQ(s.offsetMin().y, 250);
    EXPECT_FLOAT_EQ(s.offsetMax().x, -50);
    EXPECT_FLOAT_EQ(s.offsetMax().y, -45);
}

// One tile's expected place and size on one board. The name serves as both failure text and test
// name, so it must be unique and free of spaces and signs.
struct PlaceCase {
    const char* name;
    int level;
    bool tall;
    int row, column;
    float x, y;
    float width, height;
    friend std::ostream& operator<<(std::ostream& os, const PlaceCase& c) { return os << c.name; }
};

class TilePlacement : public ::testing::TestWithParam<PlaceCase> {};

// The expected positions are written out because the spacing is uneven. In row 0 of the tall 5 x 8
// board, x goes -380, -270, -165, -55, which is steps of 110, 105 and 110, so multiplying one step
// by the column would miss some tiles.
TEST_P(TilePlacement, PutsTheTileAtItsNudgedPositionAndSize) {
    const PlaceCase& c = GetParam();
    MainScreen screen(Options{.level = c.level, .screen = c.tall ? kTall : kWide});
    engine::GameObject& tile = screen.tile(c.row, c.column);
    EXPECT_FLOAT_EQ(tile.transform().localPosition.x, c.x);
    EXPECT_FLOAT_EQ(tile.transform().localPosition.y, c.y);
    EXPECT_FLOAT_EQ(tile.transform().localPosition.z, 0);
    EXPECT_FLOAT_EQ(tile.transform().size().x, c.width);
    EXPECT_FLOAT_EQ(tile.transform().size().y, c.height);
    // The positions above are local, so they mean what the table says only while the tile hangs
    // directly under Board.
    EXPECT_EQ(tile.transform().parent(), &screen.board().Board->transform());
}

// Hand-worked from the layout and nudge tables.
INSTANTIATE_TEST_SUITE_P(Bands, TilePlacement,
                         ::testing::Values(
                             // 5 x 8, tall: row 0 as the worked example.
                             PlaceCase{"tall5x8_0_0", 1, true, 0, 0, -380, 380, 80, 100},
                             PlaceCase{"tall5x8_0_1", 1, true, 0, 1, -270, 380, 80, 100},
                             PlaceCase{"tall5x8_0_2", 1, true, 0, 2, -165, 380, 80, 100},
                             PlaceCase{"tall5x8_0_3", 1, true, 0, 3, -55, 380, 80, 100},
                             PlaceCase{"tall5x8_0_4", 1, true, 0, 4, 55, 380, 80, 100},
                             PlaceCase{"tall5x8_0_5", 1, true, 0, 5, 165, 380, 80, 100},
                             PlaceCase{"tall5x8_0_6", 1, true, 0, 6, 270, 380, 80, 100},
                             PlaceCase{"tall5x8_0_7", 1, true, 0, 7, 380, 380, 80, 100},
                             PlaceCase{"tall5x8_4_7", 1, true, 4, 7, 380, -400, 80, 100},
                             // 5 x 8, wide: row nudges only, row 1 also moves right.
                             PlaceCase{"wide5x8_0_0", 1, false, 0, 0, -600, 310, 100, 100},
                             PlaceCase{"wide5x8_1_0", 1, false, 1, 0, -590, 155, 100, 100},
                             PlaceCase{"wide5x8_1_7", 1, false, 1, 7, 600, 155, 100, 100},
                             PlaceCase{"wide5x8_2_5", 1, false, 2, 5, 250, 0, 100, 100},
                             PlaceCase{"wide5x8_4_3", 1, false, 4, 3, -90, -310, 100, 100},
                             // 7 x 10, tall
                             PlaceCase{"tall7x10_0_0", 5, true, 0, 0, -390, 415, 80, 80},
                             PlaceCase{"tall7x10_0_9", 5, true, 0, 9, 390, 415, 80, 80},
                             PlaceCase{"tall7x10_4_1", 5, true, 4, 1, -305, -145, 80, 80},
                             PlaceCase{"tall7x10_5_4", 5, true, 5, 4, -45, -275, 80, 80},
                             PlaceCase{"tall7x10_6_9", 5, true, 6, 9, 390, -415, 80, 80},
                             // 7 x 10, wide
                             PlaceCase{"wide7x10_0_0", 25, false, 0, 0, -610, 330, 80, 80},
                             PlaceCase{"wide7x10_0_9", 25, false, 0, 9, 600, 330, 80, 80},
                             PlaceCase{"wide7x10_3_2", 25, false, 3, 2, -340, 0, 80, 80},
                             PlaceCase{"wide7x10_6_5", 25, false, 6, 5, 60, -330, 80, 80},
                             // 9 x 12, tall: row 8 forced to -430.
                             PlaceCase{"tall9x12_0_0", 26, true, 0, 0, -400, 430, 50, 70},
                             PlaceCase{"tall9x12_0_11", 26, true, 0, 11, 400, 430, 50, 70},
                             PlaceCase{"tall9x12_2_3", 26, true, 2, 3, -180, 215, 50, 70},
                             PlaceCase{"tall9x12_4_10", 26, true, 4, 10, 325, 0, 50, 70},
                             PlaceCase{"tall9x12_7_5", 26, true, 7, 5, -35, -320, 50, 70},
                             PlaceCase{"tall9x12_8_6", 26, true, 8, 6, 35, -430, 50, 70},
                             // 9 x 12, wide: row 8 forced to -350.
                             PlaceCase{"wide9x12_0_0", 40, false, 0, 0, -620, 345, 50, 50},
                             PlaceCase{"wide9x12_0_11", 40, false, 0, 11, 620, 345, 50, 50},
                             PlaceCase{"wide9x12_3_3", 40, false, 3, 3, -280, 90, 50, 50},
                             PlaceCase{"wide9x12_7_4", 40, false, 7, 4, -170, -250, 50, 50},
                             PlaceCase{"wide9x12_8_8", 40, false, 8, 8, 280, -350, 50, 50},
                             // 10 x 14, tall: row 9 forced to -435.
                             PlaceCase{"tall10x14_0_0", 41, true, 0, 0, -410, 435, 55, 65},
                             PlaceCase{"tall10x14_0_13", 41, true, 0, 13, 405, 435, 55, 65},
                             PlaceCase{"tall10x14_3_1", 41, true, 3, 1, -347, 145, 55, 65},
                             PlaceCase{"tall10x14_6_9", 41, true, 6, 9, 155, -145, 55, 65},
                             PlaceCase{"tall10x14_8_12", 41, true, 8, 12, 345, -340, 55, 65},
                             PlaceCase{"tall10x14_9_7", 41, true, 9, 7, 30, -435, 55, 65},
                             // 10 x 14, wide: no forced row; row 9 as stepped.
                             PlaceCase{"wide10x14_0_0", 60, false, 0, 0, -630, 345, 55, 55},
                             PlaceCase{"wide10x14_0_13", 60, false, 0, 13, 630, 345, 55, 55},
                             PlaceCase{"wide10x14_2_2", 60, false, 2, 2, -440, 191, 55, 55},
                             PlaceCase{"wide10x14_5_6", 60, false, 5, 6, -50, -40, 55, 55},
                             PlaceCase{"wide10x14_9_13", 60, false, 9, 13, 630, -348, 55, 55}),
                         [](const auto& info) { return std::string(info.param.name); });

// Start_Pos is the moving cursor used to place the tiles, and this pins where it stands once the
// last row is done. The x is back at the value each row starts from, the same -740 that the wide 9
// x 12 board logs first.
TEST(TilePlacement, CursorEndsAtTheStartXAndKeepsItsDepth) {
    MainScreen screen(Options{.level = 26, .screen = kWide});
    EXPECT_FLOAT_EQ(screen.board().Start_Pos.x, -740);
    // Row 8 was forced to -350, then the row step was added once more.
    EXPECT_FLOAT_EQ(screen.board().Start_Pos.y, -435);
    // With a row step of -85, the forced -350 gives the -435 above. The depth takes no part in the
    // stepping.
    EXPECT_FLOAT_EQ(screen.board().Start_Pos.z, 0);
}

// There is no separator in a name, so "10" is row 1, column 0 and "010" is row 0, column 10. This
// stays readable only while a row is a single digit. The largest board has rows 0 to 9, and a row
// 10 would start with the character of row 1.
TEST(TileNames, RowDigitThenColumnNumber) {
    MainScreen screen(Options{.level = 41});
    EXPECT_EQ(screen.tile(0, 5).name(), "05");
    EXPECT_EQ(screen.tile(1, 0).name(), "10");
    EXPECT_EQ(screen.tile(0, 10).name(), "010");
    EXPECT_EQ(screen.tile(3, 12).name(), "312");
    EXPECT_EQ(screen.tile(9, 13).name(), "913");

    // Unique on the board, found by name under the board, and the first character is the row.
    std::set<std::string> names;
    engine::Transform& boardT = screen.board().Board->transform();
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 14; ++c) {
            engine::GameObject& tile = screen.tile(r, c);
            // insert reports false in second for a name already in the set, so a duplicate is
            // caught at the tile that repeats it.
            EXPECT_TRUE(names.insert(tile.name()).second) << tile.name();
            EXPECT_EQ(boardT.Find(tile.name()), &tile.transform());
            // Splits the name back into its parts: "913" gives row "9" and column "13".
            EXPECT_EQ(tile.name().substr(0, 1), std::to_string(r));
            EXPECT_EQ(tile.name().substr(1), std::to_string(c));
        }
    // Creation order: row 0 left to right, then row 1, ...
    ASSERT_EQ(screen.board().CardToSet.size(), 140u);
    // The index is row times 14 plus column, so 14 is the first tile of row 1 and 139 is 9 * 14 +
    // 13.
    EXPECT_EQ(screen.board().CardToSet[10].get(), &screen.tile(0, 10));
    EXPECT_EQ(screen.board().CardToSet[14].get(), &screen.tile(1, 0));
    EXPECT_EQ(screen.board().CardToSet[139].get(), &screen.tile(9, 13));
}

// Returns the matching lines in log order. Searching backwards from position 0 can match only at
// the very start, so a line with the prefix further in is left out.
std::vector<std::string> LinesStartingWith(const engine::Log& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
        if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text);
    return out;
}

// Columns are placed two at a time here, so each row has 6 slots and the 9 rows give 54 lines of
// each kind. The cursor must restart at -740 in every row and move 240 per slot.
TEST(BoardLog, NineByTwelveLogsTheCursorAndTheSecondColumnOfEverySlot) {
    MainScreen screen(Options{.level = 30, .screen = kWide});
    auto starts = LinesStartingWith(screen.world.log(), "Start pos of x is :: ");
    auto seconds = LinesStartingWith(screen.world.log(), "Enter in second :: ");
    // Both sizes are asserted before the loop because it runs to the length of starts but indexes
    // seconds as well.
    ASSERT_EQ(starts.size(), 9u * 6u);
    ASSERT_EQ(seconds.size(), 9u * 6u);
    const std::vector<std::string> row{"-740", "-500", "-260", "-20", "220", "460"};
    for (std::size_t k = 0; k < starts.size(); ++k) {
        EXPECT_EQ(starts[k], "Start pos of x is :: " + row[k % 6]);
        // The slot within the row is k % 6, and its second column is twice that plus one: k = 0
        // gives 1, k = 5 gives 11, and k = 6 is back at 1 for the next row.
        EXPECT_EQ(seconds[k], "Enter in second :: " + std::to_string(2 * (k % 6) + 1));
    }
}

// The tall board starts at -470 and moves 140 per slot, so the sixth line reads -470 + 5 * 140 =
// 230.
TEST(BoardLog, NineByTwelveTallStartsFromItsOwnX) {
    MainScreen screen(Options{.level = 30, .screen = kTall});
    auto starts = LinesStartingWith(screen.world.log(), "Start pos of x is :: ");
    ASSERT_GE(starts.size(), 6u);
    EXPECT_EQ(starts[0], "Start pos of x is :: -470");
    EXPECT_EQ(starts[1], "Start pos of x is :: -330");
    EXPECT_EQ(starts[5], "Start pos of x is :: 230");
}

struct LogCase {
    int level;
    std::size_t startLines, secondLines;
    friend std::ostream& operator<<(std::ostream& os, const LogCase& c) {
        return os << "level " << c.level;
    }
};

class BoardLogByBand : public ::testing::TestWithParam<LogCase> {};

// Counts each kind of line separately, because a band may write one without the other.
TEST_P(BoardLogByBand, OnlyTheMiddleBandsLog) {
    MainScreen screen(Options{.level = GetParam().level});
    EXPECT_EQ(LinesStartingWith(screen.world.log(), "Start pos of x is :: ").size(),
              GetParam().startLines);
    EXPECT_EQ(LinesStartingWith(screen.world.log(), "Enter in second :: ").size(),
              GetParam().secondLines);
}

// Level 5 has 7 rows of 5 column pairs and logs 35 second-column lines but no cursor line. Level
// 26 logs 9 * 6 = 54 of both, and the first and last bands log neither.
INSTANTIATE_TEST_SUITE_P(Bands, BoardLogByBand,
                         ::testing::Values(LogCase{1, 0, 0}, LogCase{5, 0, 35}, LogCase{26, 54, 54},
                                           LogCase{41, 0, 0}));

// The text must be the shortest that reads back as the same float, so 0.1f gives "0.1" and no
// trailing digits. std::to_string would give "-770.000000" for the first value, which is not the
// form the cursor lines above are compared with.
TEST(FloatText, WholeNumbersWithoutFractionOthersShortest) {
    EXPECT_EQ(FloatText(-770.0f), "-770");
    EXPECT_EQ(FloatText(0.0f), "0");
    EXPECT_EQ(FloatText(460.0f), "460");
    EXPECT_EQ(FloatText(1.5f), "1.5");
    EXPECT_EQ(FloatText(0.1f), "0.1");
    EXPECT_EQ(FloatText(-12.25f), "-12.25");
}

}  // namespace
