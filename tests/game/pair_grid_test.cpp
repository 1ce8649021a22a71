// The connection rule on the board read once into arrays, as the hint search reads it, against
// the rule on the live board, as a press tests a pair (placed by the selected tiles' names): the
// same decision for every same-picture pair, and the same search result as testing every pair
// through MainLogic, on many random boards of every band with pictures, emptied cells and cells
// emptied while still in play.
#include "Scripts/Pair_Grid.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/game/removal_hint_fixture.h"

using namespace removal_hint;

namespace {

using Kind = Pair_Route::Kind;

// Few pictures, so that most cells have partners; about 4 cells in 10 empty, some of them
// still in play (as a removal in flight leaves them).
void Deal(Screen& s, std::mt19937& random) {
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_int_distribution<int> picture(1, 5);
    for (int r = 0; r < s.rows(); ++r)
        for (int c = 0; c < s.columns(); ++c) {
            const int n = roll(random);
            if (n < 40) {
                s.Clear(r, c);
                s.handler(r, c).isAvailabeforPlayOnBoard = n < 8;
            } else {
                s.Set(r, c, picture(random));
                s.handler(r, c).isAvailabeforPlayOnBoard = true;
            }
            s.tile(r, c).transform().localScale = engine::Vec3{2, 2, 2};
        }
    s.RebuildLists();
}

struct Outcome {
    std::vector<TileRef> possible;
    std::string f, s;
    std::vector<engine::Vec3> linePos;
    std::vector<engine::Vec3> scales;
    TileRef first, second;
};

Outcome Take(Screen& s) {
    GameController& gc = s.controller();
    Outcome o{
        gc.Possible, gc.F, gc.S, gc.LinePos, {}, gc.First_Clicked_Object, gc.Second_Clicked_Object};
    for (int r = 0; r < s.rows(); ++r)
        for (int c = 0; c < s.columns(); ++c) {
            o.scales.push_back(s.tile(r, c).transform().localScale);
            s.tile(r, c).transform().localScale = engine::Vec3{2, 2, 2};
        }
    gc.Possible.clear();
    gc.First_Clicked_Object.reset();
    gc.Second_Clicked_Object.reset();
    gc.F.clear();
    gc.S.clear();
    return o;
}

class PairGrid : public ::testing::TestWithParam<int> {};

TEST_P(PairGrid, TheRuleOnTheGridDecidesEveryPairAsOnTheLiveBoard) {
    Screen s({.level = GetParam()});
    GameController& gc = s.controller();
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    std::set<Kind> seen;
    for (int deal = 0; deal < 30; ++deal) {
        Deal(s, random);
        const Pair_Grid grid(s.board());
        const Grid_Rule rule(grid);
        for (int a = 0; a < s.rows() * s.columns(); ++a)
            for (int b = 0; b < s.rows() * s.columns(); ++b) {
                const int r1 = a / s.columns(), c1 = a % s.columns();
                const int r2 = b / s.columns(), c2 = b % s.columns();
                if (a == b || !s.image(r1, c1).sprite ||
                    s.pictureName(r1, c1) != s.pictureName(r2, c2))
                    continue;
                gc.First_Clicked_Object = s.tile(r1, c1).ref();
                gc.Second_Clicked_Object = s.tile(r2, c2).ref();
                const Kind expected = gc.Decide_Pair().kind;
                int n1 = 0, m1 = 0, n2 = 0, m2 = 0;
                ASSERT_TRUE(grid.Named_Cell(r1, c1, n1, m1));
                ASSERT_TRUE(grid.Named_Cell(r2, c2, n2, m2));
                ASSERT_EQ(rule.Decide(n1, m1, n2, m2), expected)
                    << "deal " << deal << ": (" << r1 << ", " << c1 << ") with (" << r2 << ", "
                    << c2 << ")";
                seen.insert(expected);
            }
    }
    gc.First_Clicked_Object.reset();
    gc.Second_Clicked_Object.reset();
    // The boards reach every decision but the one for different pictures.
    for (Kind k : {Kind::Neighbours, Kind::Straight, Kind::Around_Top, Kind::Around_Bottom,
                   Kind::Around_Left, Kind::Around_Right, Kind::Horizontal_First,
                   Kind::Vertical_First, Kind::Line_Blocked, Kind::Turns_Blocked})
        EXPECT_TRUE(seen.count(k)) << static_cast<int>(k);
}

// The full search against every same-picture pair in reading order through MainLogic: the
// same pairs found in the same order, the same last pair's names and selection, no route left
// behind and the same tiles' scales put back.
TEST_P(PairGrid, FullSearchEndsAsTestingEveryPairDoes) {
    Screen s({.level = GetParam()});
    GameController& gc = s.controller();
    std::mt19937 random(static_cast<unsigned>(GetParam()) + 100u);
    gc.HINT1 = true;
    for (int deal = 0; deal < 30; ++deal) {
        Deal(s, random);
        const int cells = s.rows() * s.columns();
        for (int a = 0; a < cells; ++a)
            for (int b = a + 1; b < cells; ++b) {
                const int r1 = a / s.columns(), c1 = a % s.columns();
                const int r2 = b / s.columns(), c2 = b % s.columns();
                if (r1 + 1 >= s.rows() || !s.image(r1, c1).sprite ||
                    s.pictureName(r1, c1) != s.pictureName(r2, c2))
                    continue;
                gc.First_Clicked_Object = s.tile(r1, c1).ref();
                gc.Second_Clicked_Object = s.tile(r2, c2).ref();
                gc.MainLogic();
            }
        const Outcome expected = Take(s);
        for (int r = 0; r + 1 < s.rows(); ++r)
            for (int c = 0; c < s.columns(); ++c) gc.All_Possible(r, c);
        const Outcome found = Take(s);
        SCOPED_TRACE("deal " + std::to_string(deal));
        EXPECT_EQ(found.possible, expected.possible);
        EXPECT_EQ(found.f, expected.f);
        EXPECT_EQ(found.s, expected.s);
        EXPECT_TRUE(found.linePos.empty());
        EXPECT_TRUE(expected.linePos.empty());
        EXPECT_EQ(found.scales, expected.scales);
        EXPECT_EQ(found.first, expected.first);
        EXPECT_EQ(found.second, expected.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, PairGrid, ::testing::Values(1, 5, 26, 41));

}  // namespace
