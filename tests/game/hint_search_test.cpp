// The hint request on the real game screen: which pair each step of the band search shows
// first, the display and its 2 s, spending, the hint offer, the shuffle when nothing is
// joinable, the end of a request that cannot find anything, and requests during a removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/removal_hint_fixture.h"

using namespace removal_hint;

namespace {

using Cell = std::pair<int, int>;

struct SearchCase {
    const char* name;
    int level;
    std::function<void(Screen&)> board;  // drawn over the unjoinable fill
    Cell one, two;
    bool fullSearch;  // found only by the pair tests (hint test mode left on)
};

void Pair(Screen& s, int picture, Cell a, Cell b) {
    s.Set(a.first, a.second, picture);
    s.Set(b.first, b.second, picture);
}

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class BandSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(BandSearch, ShowsTheFirstPairOfTheCheapestStep) {
    const SearchCase& sc = GetParam();
    Screen s({.level = sc.level, .prefs = Saved(2, 3)});
    s.FillUnjoinable();
    sc.board(s);
    s.RebuildLists();
    GameController& gc = s.controller();

    gc.OnClkHintBtn();

    EXPECT_TRUE(gc.HINT);
    EXPECT_EQ(gc.Hint1->transform().localPosition,
              s.tile(sc.one.first, sc.one.second).transform().localPosition);
    EXPECT_EQ(gc.Hint2->transform().localPosition,
              s.tile(sc.two.first, sc.two.second).transform().localPosition);
    EXPECT_EQ(gc.HINT1, sc.fullSearch);
    for (Cell c : {sc.one, sc.two})
        EXPECT_EQ(s.tile(c.first, c.second).GetComponent<Tile_Controller>()->Tiles->currentState(),
                  "Tile_Hint");
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 1);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Reset), 3);
    EXPECT_TRUE(s.board().IsAnim_Stop);
    // The full search borrowed the selection and gave it back empty; nothing was removed.
    EXPECT_FALSE(gc.First_Clicked_Object);
    EXPECT_FALSE(gc.Second_Clicked_Object);
    EXPECT_TRUE(gc.LinePos.empty());
    EXPECT_EQ(gc.Score, 0);
    EXPECT_EQ(gc.Removals_Running(), 0);
    if (sc.fullSearch) {
        ASSERT_GE(gc.Possible.size(), 2u);
        EXPECT_EQ(gc.Possible[0], s.tile(sc.one.first, sc.one.second).ref());
        EXPECT_EQ(gc.Possible[1], s.tile(sc.two.first, sc.two.second).ref());
    } else {
        EXPECT_TRUE(gc.Possible.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BandSearch,
    ::testing::Values(
        // Horizontal neighbours come before vertical ones, even those of row 0.
        SearchCase{"HorizontalBeforeVertical",
                   1,
                   [](Screen& s) {
                       Pair(s, 21, {0, 2}, {1, 2});
                       Pair(s, 22, {3, 4}, {3, 5});
                   },
                   {3, 4},
                   {3, 5},
                   false},
        SearchCase{"HorizontalInRowOrder",
                   1,
                   [](Screen& s) {
                       Pair(s, 21, {2, 1}, {2, 2});
                       Pair(s, 22, {1, 5}, {1, 6});
                   },
                   {1, 5},
                   {1, 6},
                   false},
        SearchCase{"VerticalInRowOrder",
                   1,
                   [](Screen& s) {
                       Pair(s, 21, {2, 6}, {3, 6});
                       Pair(s, 22, {1, 3}, {2, 3});
                   },
                   {1, 3},
                   {2, 3},
                   false},
        // With no equal neighbours the top row wins over every other edge and the full search.
        SearchCase{"TopRowFirst",
                   1,
                   [](Screen& s) {
                       Pair(s, 24, {4, 0}, {4, 7});
                       Pair(s, 23, {1, 0}, {3, 0});
                       Pair(s, 22, {1, 7}, {3, 7});
                       Pair(s, 21, {0, 1}, {0, 6});
                   },
                   {0, 1},
                   {0, 6},
                   false},
        // The only pair is in the bottom row: found there, no shuffle.
        SearchCase{"BottomRowOnly",
                   1,
                   [](Screen& s) {
                       s.Set(0, 3, 21);
                       Pair(s, 22, {4, 1}, {4, 6});
                   },
                   {4, 1},
                   {4, 6},
                   false},
        SearchCase{"LeftColumnBeforeRight",
                   5,
                   [](Screen& s) {
                       Pair(s, 24, {0, 9}, {2, 9});
                       Pair(s, 23, {1, 0}, {5, 0});
                   },
                   {1, 0},
                   {5, 0},
                   false},
        SearchCase{"RightColumn",
                   26,
                   [](Screen& s) {
                       Pair(s, 24, {0, 11}, {7, 11});
                   },
                   {0, 11},
                   {7, 11},
                   false},
        // The bottom corners are not in the side lists of the smaller bands...
        SearchCase{"BottomCornerNeedsTheFullSearch",
                   1,
                   [](Screen& s) {
                       Pair(s, 21, {1, 0}, {4, 0});
                   },
                   {1, 0},
                   {4, 0},
                   true},
        SearchCase{"BottomCornerNeedsTheFullSearch9x12",
                   40,
                   [](Screen& s) {
                       Pair(s, 21, {2, 11}, {8, 11});
                   },
                   {2, 11},
                   {8, 11},
                   true},
        // ...but they are in the 10 x 14 band.
        SearchCase{"BottomCornerInTheLeftList10x14",
                   41,
                   [](Screen& s) {
                       Pair(s, 21, {2, 0}, {9, 0});
                   },
                   {2, 0},
                   {9, 0},
                   false},
        // The full search shows its first joinable pair in scan order, and records them all.
        SearchCase{"FullSearchScanOrder",
                   1,
                   [](Screen& s) {
                       Pair(s, 22, {3, 1}, {3, 3});
                       s.Clear(3, 2);
                       Pair(s, 21, {1, 1}, {2, 3});
                       s.Clear(1, 2);
                       s.Clear(1, 3);
                   },
                   {1, 1},
                   {2, 3},
                   true},
        // The 10 x 14 scan compares columns 0 to 12 with 1 to 13.
        SearchCase{"TenByFourteenLastColumns",
                   41,
                   [](Screen& s) {
                       Pair(s, 21, {5, 12}, {5, 13});
                   },
                   {5, 12},
                   {5, 13},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels on both sides of each band boundary search their own rectangle, to its last cell.
TEST(BandSearchBounds, EachLevelSearchesItsBand) {
    for (int level : {4, 5, 25, 26, 40, 41, 99}) {
        SCOPED_TRACE(level);
        Screen s({.level = level});
        s.FillUnjoinable();
        const int R = s.rows(), C = s.columns();
        const int expectedRows = level <= 4 ? 5 : level <= 25 ? 7 : level <= 40 ? 9 : 10;
        ASSERT_EQ(R, expectedRows);
        Pair(s, 21, {R - 1, C - 2}, {R - 1, C - 1});
        s.RebuildLists();
        s.controller().OnClkHintBtn();
        EXPECT_TRUE(s.controller().HINT);
        EXPECT_FALSE(s.controller().HINT1);
        EXPECT_EQ(s.controller().Hint2->transform().localPosition,
                  s.tile(R - 1, C - 1).transform().localPosition);
    }
}

TEST(HintLog, SmallestBandWritesItsLines) {
    {
        Screen s({.level = 2});
        s.FillUnjoinable();
        Pair(s, 21, {3, 4}, {3, 5});
        s.RebuildLists();
        s.controller().OnClkHintBtn();
        EXPECT_TRUE(s.world.log().Contains("True34::35"));
        EXPECT_FALSE(s.world.log().Contains("Possible COunt"));
    }
    {
        Screen s({.level = 2});
        s.FillUnjoinable();
        Pair(s, 21, {1, 0}, {4, 0});
        s.RebuildLists();
        s.controller().OnClkHintBtn();
        EXPECT_TRUE(s.world.log().Contains("Possible COunt" +
                                           std::to_string(s.controller().Possible.size())));
        EXPECT_EQ(s.controller().Possible.size(), 2u);
    }
    {
        // Other bands write neither line.
        Screen s({.level = 5});
        s.FillUnjoinable();
        Pair(s, 21, {1, 0}, {6, 0});
        s.RebuildLists();
        s.controller().OnClkHintBtn();
        EXPECT_TRUE(s.controller().HINT);
        EXPECT_FALSE(s.world.log().Contains("Possible COunt"));
        EXPECT_FALSE(s.world.log().Contains("::"));
    }
}

// The hint plays for 2 s; its highlights stay until the player's next first selection.
TEST(HintDisplay, TwoSecondsOfAnimationHighlightsUntilNextSelection) {
    Screen s({.level = 1, .prefs = Saved(1)});
    s.FillUnjoinable();
    Pair(s, 21, {2, 2}, {3, 2});
    s.RebuildLists();
    GameController& gc = s.controller();
    const double t0 = s.now();
    gc.OnClkHintBtn();
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 0);
    EXPECT_EQ(s.AllSounds(), (std::vector<std::string>{"Btnclick"}));

    s.world.Step();
    EXPECT_TRUE(gc.Hint1->activeSelf());
    EXPECT_TRUE(gc.Hint2->activeSelf());
    EXPECT_EQ(s.handler(2, 2).Tiles->currentState(), "Tile_Hint");

    const double released = s.StepUntil([&] { return !s.board().IsAnim_Stop; });
    EXPECT_NEAR(released, t0 + 2.0, kFrame + 1e-9);
    s.world.Step();
    EXPECT_EQ(s.handler(2, 2).Tiles->currentState(), "Tile_Stop");
    s.world.RunFor(3.0);
    EXPECT_TRUE(gc.HINT);
    EXPECT_TRUE(gc.Hint1->activeSelf());

    s.Press(0, 0);
    EXPECT_FALSE(gc.HINT);
    EXPECT_FALSE(gc.HINT1);
    s.world.Step();
    EXPECT_FALSE(gc.Hint1->activeSelf());
    EXPECT_FALSE(gc.Hint2->activeSelf());
    EXPECT_EQ(gc.First_Clicked_Object, s.tile(0, 0).ref());
}

// Through the screen's hint button: one hint spent per shown hint; while it shows, the button
// does nothing.
TEST(HintDisplay, HintButtonOnTheScreen) {
    Screen s({.level = 5, .prefs = Saved(3)});
    s.FillUnjoinable();
    Pair(s, 21, {4, 4}, {4, 5});
    s.RebuildLists();
    GameController& gc = s.controller();
    auto pressHint = [&] {
        const engine::Vec3 p = gc.Hint_Btn->transform().position();
        s.backend.Press({p.x, p.y});
        s.world.Step();
    };
    pressHint();
    EXPECT_TRUE(gc.HINT);
    EXPECT_EQ(gc.Hint1->transform().localPosition, s.tile(4, 4).transform().localPosition);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 2);
    s.world.Step();
    pressHint();
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 2);
}

// After a hint that needed the full search, the next tap starts a fresh selection.
TEST(HintDisplay, FullSearchLeavesNoSelection) {
    Screen s({.level = 1});
    s.FillUnjoinable();
    Pair(s, 21, {1, 0}, {4, 0});
    s.RebuildLists();
    GameController& gc = s.controller();
    gc.OnClkHintBtn();
    ASSERT_TRUE(gc.HINT1);
    s.world.Step();
    EXPECT_FALSE(gc.Blue1->activeSelf());
    EXPECT_FALSE(gc.Blue2->activeSelf());
    // Two taps on the hinted pair remove it, as for any pair.
    s.Press(1, 0);
    EXPECT_EQ(gc.First_Clicked_Object, s.tile(1, 0).ref());
    EXPECT_FALSE(gc.HINT1);
    s.Press(4, 0);
    EXPECT_EQ(gc.Score, 1);
    EXPECT_EQ(s.pictureName(4, 0), "");
}

TEST(HintOffer, NoHintLeftOpensTheOffer) {
    Screen s({.level = 1, .prefs = Saved(0, 2)});
    RecordingAds& ads = *s.ads;
    s.FillUnjoinable();
    Pair(s, 21, {2, 2}, {2, 3});
    s.RebuildLists();
    GameController& gc = s.controller();
    gc.OnClkHintBtn();

    EXPECT_TRUE(s.world.log().Contains("Watch video panel set active here"));
    EXPECT_EQ(s.AllSounds(), (std::vector<std::string>{"Btnclick"}));
    EXPECT_FALSE(MusicBase::Instance->Music->enabled());
    ASSERT_EQ(ads.calls.size(), 1u);
    EXPECT_EQ(ads.calls[0].what, "banner true false");
    EXPECT_TRUE(Timer::Inst->IsTimerStop);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 0);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Reset), 2);
    EXPECT_FALSE(gc.HINT);
    EXPECT_FALSE(s.board().IsAnim_Stop);
    s.world.RunFor(1.0);
    EXPECT_TRUE(gc.WatchAdsForHint_Panel->activeSelf());
    EXPECT_FALSE(gc.WatchAdsForReset_Panel->activeSelf());
}

std::map<std::string, int> PictureCounts(Screen& s) {
    std::map<std::string, int> counts;
    for (const auto& tile : s.board().CardToSet)
        if (const auto& sprite = tile->GetComponent<engine::Image>()->sprite)
            ++counts[sprite->name];
    return counts;
}

// Nothing joinable: each pass spends a hint, asks for a shuffle, and goes on only if the board
// was dealt again. Pictures that each appear once can never join, whatever the shuffle does.
struct EndCase {
    const char* name;
    int hints, resets;
    int hintsAfter, resetsAfter;
    int clicks;  // hint passes plus shuffle requests
    bool hintOffer, resetOffer;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class HintWithNothingJoinable : public ::testing::TestWithParam<EndCase> {};

TEST_P(HintWithNothingJoinable, EndsWhenHintsOrShufflesRunOut) {
    const EndCase& ec = GetParam();
    Screen s({.level = 1, .prefs = Saved(ec.hints, ec.resets)});
    std::vector<Cell> kept;
    for (int r = 0; r < 5; r += 1)
        for (int c = 0; c < 8; c += 2) kept.push_back({r, c});
    s.KeepOnly(kept);
    for (std::size_t i = 0; i < kept.size(); ++i)
        s.Set(kept[i].first, kept[i].second, static_cast<int>(i) + 1);
    s.RebuildLists();
    const auto before = PictureCounts(s);
    GameController& gc = s.controller();

    gc.OnClkHintBtn();

    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), ec.hintsAfter);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Reset), ec.resetsAfter);
    const auto sounds = s.AllSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Btnclick"), ec.clicks);
    EXPECT_FALSE(gc.HINT);
    // No hint animation plays, so the board goes on putting pressed tiles back to rest.
    EXPECT_FALSE(s.board().IsAnim_Stop);
    s.handler(0, 0).Tiles->Play("Tile_Scale");
    s.world.Step();
    EXPECT_EQ(s.handler(0, 0).Tiles->currentState(), "Tile_Stop");
    EXPECT_EQ(s.world.log().Contains("Watch video panel set active here"), ec.hintOffer);
    EXPECT_EQ(PictureCounts(s), before);
    for (int r = 0; r < 5; ++r)
        for (int c = 1; c < 8; c += 2) EXPECT_EQ(s.pictureName(r, c), "") << r << "," << c;
    s.world.RunFor(1.0);
    EXPECT_EQ(gc.WatchAdsForHint_Panel->activeSelf(), ec.hintOffer);
    EXPECT_EQ(gc.WatchAdsForReset_Panel->activeSelf(), ec.resetOffer);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HintWithNothingJoinable,
    ::testing::Values(
        // No shuffle left: one hint spent, the shuffle refused, the request ends.
        EndCase{"NoShuffleLeft", 3, 0, 2, 0, 2, false, true},
        // Shuffles run out first: hint, shuffle, hint, shuffle, hint, refused shuffle.
        EndCase{"ShufflesRunOut", 4, 2, 1, 0, 6, false, true},
        // Hints run out first: hint, shuffle, hint, shuffle, then the hint offer.
        EndCase{"HintsRunOut", 2, 5, 0, 3, 5, true, false},
        EndCase{"OneOfEach", 1, 1, 0, 0, 3, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A request that shows nothing leaves an earlier hint its full 2 s of animation.
TEST(HintWithNothingJoinable, EarlierHintKeepsItsTwoSeconds) {
    Screen s({.level = 1, .prefs = Saved(3, 0)});
    // Pictures that each appear once, and one pair.
    std::vector<Cell> kept;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; c += 2) kept.push_back({r, c});
    s.KeepOnly(kept);
    for (std::size_t i = 0; i < kept.size(); ++i)
        s.Set(kept[i].first, kept[i].second, static_cast<int>(i) + 1);
    Pair(s, 21, {2, 1}, {3, 1});
    s.handler(2, 1).isAvailabeforPlayOnBoard = true;
    s.handler(3, 1).isAvailabeforPlayOnBoard = true;
    s.RebuildLists();
    GameController& gc = s.controller();
    const double t0 = s.now();
    gc.OnClkHintBtn();
    ASSERT_TRUE(gc.HINT);
    s.world.RunFor(0.5);

    // The hinted pair gone (as if removed): nothing joinable, and no shuffle left.
    s.Clear(2, 1);
    s.Clear(3, 1);
    s.RebuildLists();
    gc.HINT = false;  // as the player's next first selection leaves it
    gc.OnClkHintBtn();
    EXPECT_FALSE(gc.HINT);
    EXPECT_TRUE(s.board().IsAnim_Stop);
    const double released = s.StepUntil([&] { return !s.board().IsAnim_Stop; });
    EXPECT_NEAR(released, t0 + 2.0, kFrame + 1e-9);
}

// A board with nothing joinable but pairs to deal: the shuffle comes first, then a further hint
// is spent on the new board.
TEST(HintShuffle, ShufflesThenSearchesTheNewBoard) {
    Screen s({.level = 1, .prefs = Saved(2, 1)});
    s.FillUnjoinable();
    s.RebuildLists();
    const auto before = PictureCounts(s);
    std::vector<std::string> names;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; ++c) names.push_back(s.pictureName(r, c));
    s.controller().OnClkHintBtn();

    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Reset), 0);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 0);
    EXPECT_EQ(PictureCounts(s), before);
    std::vector<std::string> after;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; ++c) after.push_back(s.pictureName(r, c));
    EXPECT_NE(after, names);
    // The second pass either found a pair on the new board or met the refused shuffle.
    s.world.RunFor(1.0);
    EXPECT_NE(s.controller().HINT, s.controller().WatchAdsForReset_Panel->activeSelf());
}

// A request while a removal flies: the search runs on the board as it is and leaves the
// removal's route, line and ending alone.
TEST(HintDuringRemoval, LeavesTheRunningRemovalAlone) {
    Screen s({.level = 1});
    s.FillUnjoinable();
    Pair(s, 21, {3, 5}, {3, 6});
    // Only the full search can find this one.
    Pair(s, 22, {1, 1}, {2, 3});
    s.Clear(1, 2);
    s.Clear(1, 3);
    s.RebuildLists();
    s.controller().All_Path.clear();
    GameController& gc = s.controller();

    s.PressPair({3, 5}, {3, 6});
    const double t0 = s.now();
    const std::vector<engine::Vec3> route = gc.LinePos;
    s.world.Step();
    gc.OnClkHintBtn();

    EXPECT_TRUE(gc.HINT);
    EXPECT_TRUE(gc.HINT1);
    ASSERT_GE(gc.Possible.size(), 2u);
    EXPECT_EQ(gc.Possible[0], s.tile(1, 1).ref());
    EXPECT_EQ(gc.Possible[1], s.tile(2, 3).ref());
    EXPECT_EQ(gc.LinePos, route);
    EXPECT_EQ(gc.Line->positions, route);
    EXPECT_EQ(gc.Removals_Running(), 1);
    EXPECT_EQ(gc.Score, 1);

    const double ended = s.StepUntil([&] { return s.Butterfly("21") != nullptr; });
    EXPECT_NEAR(ended, t0 + 0.3, kFrame + 1e-9);
    EXPECT_EQ(s.Butterfly("21")->transform().localPosition, route.back());
    EXPECT_TRUE(gc.LinePos.empty());
    EXPECT_EQ(gc.Line->positionCount(), 0u);
    EXPECT_EQ(s.board().AvailabeCardOnBoard.size(), 36u);
    EXPECT_EQ(s.pictureName(1, 1), "22");
}

// A request while the board's last pair flies away spends nothing and shuffles nothing.
TEST(HintDuringRemoval, LastPairInFlight) {
    Screen s({.level = 1, .prefs = Saved(2, 2)});
    RecordingAds& ads = *s.ads;
    s.KeepOnly({{2, 2}, {2, 3}});
    Pair(s, 21, {2, 2}, {2, 3});
    s.RebuildLists();
    s.PressPair({2, 2}, {2, 3});
    s.AllSounds();
    s.controller().OnClkHintBtn();
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Hint), 2);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Reset), 2);
    EXPECT_EQ(s.AllSounds(), (std::vector<std::string>{"Btnclick"}));
    EXPECT_FALSE(s.controller().HINT);
    EXPECT_TRUE(ads.calls.empty());
    s.world.RunFor(2.0);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 2);
    ASSERT_EQ(ads.calls.size(), 2u);
    EXPECT_FALSE(s.controller().WatchAdsForHint_Panel->activeSelf());
    EXPECT_FALSE(s.controller().WatchAdsForReset_Panel->activeSelf());
}

}  // namespace
