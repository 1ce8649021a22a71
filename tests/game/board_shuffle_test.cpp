// The shuffle request on the board builder: spending a stored shuffle, dealing the pictures in
// play out again, the button's half-second lock, and the offer when none is left.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Scripts/MusicBase.h"
#include "game/board_fixture.h"

namespace {

using board_test::MainScreen;
using board_test::Options;

// One sixteenth is exact in binary, so eight frames add up to exactly 0.5 seconds with no rounding
// at the edge of the lock.
constexpr double kStep = 1.0 / 16.0;

std::map<std::string, int> PictureCounts(const GamePlay& board) {
    std::map<std::string, int> counts;
    for (const auto& tile : board.CardToSet) {
        auto p = MainScreen::picture(*tile);
        ++counts[p ? p->name : "<none>"];
    }
    return counts;
}

// Keeps the order of CardToSet, so comparing two results shows whether pictures moved between
// tiles.
std::vector<engine::SpriteRef> Pictures(const GamePlay& board) {
    std::vector<engine::SpriteRef> out;
    for (const auto& tile : board.CardToSet) out.push_back(MainScreen::picture(*tile));
    return out;
}

// Empties a tile as a removal does, but leaves the board's lists of available tiles and sprites
// untouched and therefore out of date.
void Clear(engine::GameObject& tile) {
    tile.GetComponent<engine::Image>()->sprite = nullptr;
    tile.GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard = false;
}

// Goes through the hit test, so a locked button refuses the press, which a direct call to
// SuffleCardButton would bypass.
engine::PressResult PressButton(MainScreen& screen, const engine::Button& button) {
    return screen.world.PressAt(button.transform().WorldRect().Center());
}

// Equal counts with a different order show that the pictures were moved, not drawn anew. HINT is
// set beforehand so that its clearing can be seen.
TEST(Shuffle, SpendsOneAndDealsThePicturesInPlayAgain) {
    MainScreen screen(Options{.level = 5, .frameStep = kStep, .prefs = {{"Reset", 1}}});
    GamePlay& board = screen.board();
    screen.controller().HINT = true;
    const auto counts = PictureCounts(board);
    const auto before = Pictures(board);
    screen.Sounds();

    board.SuffleCardButton();

    EXPECT_EQ(screen.world.prefs().GetInt("Reset"), 0);
    EXPECT_FALSE(screen.controller().HINT);
    EXPECT_EQ(screen.Sounds(), (std::vector<std::string>{"Btnclick"}));
    EXPECT_EQ(PictureCounts(board), counts);
    EXPECT_NE(Pictures(board), before) << "70 tiles dealt again in the same order";
    // The two lists run in parallel: entry k of the sprites must be the picture now on tile k.
    for (std::size_t k = 0; k < board.AvailabeCardOnBoard.size(); ++k)
        EXPECT_EQ(MainScreen::picture(*board.AvailabeCardOnBoard[k]),
                  board.AvailabeCardOnBoard_Sprites[k]);
    EXPECT_EQ(screen.tile(3, 7).name(), "37");
}

// Three stored shuffles tell the outcomes apart: the first press leaves 2, the refused one still
// 2, and the one after the eighth frame leaves 1.
TEST(Shuffle, TheButtonIsLockedForHalfASecond) {
    MainScreen screen(Options{.level = 5, .frameStep = kStep, .prefs = {{"Reset", 3}}});
    engine::Button& reset = *screen.controller().Reset_Btn;

    EXPECT_TRUE(PressButton(screen, reset).pressed);
    EXPECT_EQ(screen.world.prefs().GetInt("Reset"), 2);
    EXPECT_FALSE(reset.interactable);

    screen.world.RunFrames(7);  // 0.4375 s
    EXPECT_FALSE(PressButton(screen, reset).pressed);
    EXPECT_EQ(screen.world.prefs().GetInt("Reset"), 2);

    screen.world.Step();  // 0.5 s
    EXPECT_TRUE(reset.interactable);
    EXPECT_TRUE(PressButton(screen, reset).pressed);
    EXPECT_EQ(screen.world.prefs().GetInt("Reset"), 1);
}

// The lists still hold 40 tiles when the shuffle starts, so it must rebuild them from the tiles'
// flags before dealing. Dealing from the old lists would put pictures back on the cleared pair.
// The rebuilt lists hold 38.
TEST(Shuffle, TilesClearedByARunningRemovalStayEmpty) {
    MainScreen screen(Options{.level = 1, .prefs = {{"Reset", 2}}});
    GamePlay& board = screen.board();
    // A removal has cleared a pair and not yet rebuilt the lists.
    engine::GameObject& first = screen.tile(0, 0);
    engine::GameObject* partner = nullptr;
    // Starts at 1 because entry 0 is the first tile itself.
    for (std::size_t k = 1; k < board.CardToSet.size() && !partner; ++k)
        if (MainScreen::picture(*board.CardToSet[k])->name == MainScreen::picture(first)->name)
            partner = board.CardToSet[k].get();
    ASSERT_NE(partner, nullptr);
    Clear(first);
    Clear(*partner);
    ASSERT_EQ(board.AvailabeCardOnBoard.size(), 40u);

    board.SuffleCardButton();

    EXPECT_FALSE(MainScreen::picture(first));
    EXPECT_FALSE(MainScreen::picture(*partner));
    EXPECT_EQ(board.AvailabeCardOnBoard.size(), 38u);
    EXPECT_EQ(board.AvailabeCardOnBoard_Sprites.size(), 38u);
    for (const auto& tile : board.CardToSet) {
        if (tile->GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard) {
            EXPECT_TRUE(MainScreen::picture(*tile)) << tile->name();
        }
    }
    for (const auto& [name, count] : PictureCounts(board)) EXPECT_EQ(count % 2, 0) << name;
}

// A refused shuffle must change neither the pictures nor the stored count, and it must not lock
// the button.
TEST(Shuffle, NoneLeftOpensTheOfferHoldsTheTimerAndStopsTheMusic) {
    MainScreen screen(Options{.frameStep = kStep, .prefs = {{"Reset", 0}}});
    GamePlay& board = screen.board();
    screen.world.RunFor(1);  // past the start-up fade-outs
    screen.controller().HINT = true;
    const auto before = Pictures(board);
    screen.Sounds();

    board.SuffleCardButton();

    EXPECT_EQ(screen.Sounds(), (std::vector<std::string>{"Btnclick"}));
    EXPECT_TRUE(screen.timer().IsTimerStop);
    EXPECT_FALSE(MusicBase::Instance->Music->enabled());
    EXPECT_EQ(screen.world.prefs().GetInt("Reset"), 0);
    EXPECT_TRUE(screen.controller().HINT) << "a hint on show stays";
    EXPECT_TRUE(screen.controller().Reset_Btn->interactable)
        << "a refused shuffle does not lock the button";
    EXPECT_EQ(Pictures(board), before);

    // The panel is checked only after another second, which leaves time for it to open.
    screen.world.RunFor(1);
    EXPECT_TRUE(screen.controller().WatchAdsForReset_Panel->activeSelf());
}

}  // namespace
