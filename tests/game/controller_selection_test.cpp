// Selecting tiles by pressing them on screen: empty cells, deselecting, pairs that do not
// connect, a second pair during a removal, and a hint ended by a selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/SoundBase.h"
#include "game/controller_fixture.h"

namespace {

using controller_test::AtLevel;
using controller_test::Game;

// Starts each case on a settled, empty level 5 board, so the tiles a case places are the only ones
// that can match or block a route.
class Selection : public ::testing::Test {
  protected:
    Selection() : game(AtLevel(5)), gc(game.controller()) {
        // The popups' fades have to end first, since a panel still lying over the board could take
        // the presses.
        game.Settle();
        game.ClearAll();
        game.Sounds();
    }
    // Takes the name from the live sound player, so the cases do not depend on what the clip is
    // called. This needs the persistent objects, which are on by default.
    std::string Click() const { return SoundBase::Instance->Btnclick->name; }
    std::string Flying() const { return SoundBase::Instance->Butterfly_Flying->name; }

    // Must stay declared before gc: members are initialised in declaration order, and gc is bound
    // to this game's controller.
    Game game;
    GameController& gc;
};

// Press runs a frame of its own, so the highlights can be checked right after it without a further
// Step.
TEST_F(Selection, PressingAnEmptyCellChangesNothingAndIsSilent) {
    game.SetPicture(2, 2, 0);

    game.Press(3, 3);  // idle
    EXPECT_FALSE(gc.First_Clicked_Object);
    EXPECT_TRUE(game.Sounds().empty());

    game.Press(2, 2);
    ASSERT_EQ(gc.First_Clicked_Object.get(), &game.tile(2, 2));
    EXPECT_EQ(game.Sounds(), std::vector<std::string>{Click()});

    game.Press(3, 3);  // one selected
    EXPECT_EQ(gc.First_Clicked_Object.get(), &game.tile(2, 2));
    EXPECT_FALSE(gc.Second_Clicked_Object);
    EXPECT_TRUE(game.Sounds().empty());
    EXPECT_TRUE(gc.Blue1->activeSelf());
    EXPECT_FALSE(gc.Blue2->activeSelf());
}

TEST_F(Selection, PressingTheSelectedTileAgainDeselectsItAndPutsItsScaleBack) {
    game.SetPicture(2, 2, 0);
    engine::GameObject& tile = game.tile(2, 2);

    game.Press(tile);
    EXPECT_EQ(gc.First_Clicked_Object.get(), &tile);
    EXPECT_EQ(tile.GetComponent<engine::Animator>()->currentState(), "Tile_Scale");
    // Set by hand so that the return to a scale of one can be seen; selecting and deselecting each
    // give one click.
    tile.transform().localScale = {0.8f, 0.8f, 0.8f};

    game.Press(tile);
    EXPECT_EQ(game.Sounds(), (std::vector<std::string>{Click(), Click()}));
    EXPECT_FALSE(gc.First_Clicked_Object);
    EXPECT_FALSE(gc.Second_Clicked_Object);
    EXPECT_EQ(tile.transform().localScale, engine::Vec3::One());
    EXPECT_EQ(tile.GetComponent<engine::Animator>()->currentState(), "Tile_Stop");
    EXPECT_NE(Game::image(tile).sprite, nullptr);
    EXPECT_FALSE(gc.Blue1->activeSelf());
}

TEST_F(Selection, APairOfDifferentPicturesEndsTheSelectionSilently) {
    game.SetPicture(2, 2, 0);
    game.SetPicture(2, 3, 1);
    // Shrinks the first tile before the pair is tried, because a failed pair has to restore the
    // scale of the tile that was selected first.
    game.tile(2, 2).transform().localScale = {0.8f, 0.8f, 0.8f};

    game.Press(2, 2);
    game.Press(2, 3);
    EXPECT_EQ(game.Sounds(), (std::vector<std::string>{Click(), Click()}));
    EXPECT_FALSE(gc.First_Clicked_Object);
    EXPECT_FALSE(gc.Second_Clicked_Object);
    EXPECT_EQ(gc.Score, 0);
    EXPECT_TRUE(gc.LinePos.empty());
    EXPECT_EQ(game.tile(2, 2).transform().localScale, engine::Vec3::One());
    EXPECT_NE(Game::image(game.tile(2, 2)).sprite, nullptr);
    EXPECT_NE(Game::image(game.tile(2, 3)).sprite, nullptr);
    game.world.Step();
    EXPECT_FALSE(gc.Blue1->activeSelf());
}

// Picture 1 at column 3 blocks the straight line along row 3 between columns 1 and 5. A detour
// through row 2 would turn twice, at (2,1) and (2,5), and is expected not to count as a route.
TEST_F(Selection, ASamePicturePairWithoutARouteEndsTheSelectionSilently) {
    game.SetPicture(3, 1, 0);
    game.SetPicture(3, 3, 1);
    game.SetPicture(3, 5, 0);
    game.Press(3, 1);
    game.Press(3, 5);
    EXPECT_EQ(game.Sounds(), (std::vector<std::string>{Click(), Click()}));
    EXPECT_FALSE(gc.First_Clicked_Object);
    EXPECT_EQ(gc.Score, 0);
    EXPECT_NE(Game::image(game.tile(3, 1)).sprite, nullptr);
    EXPECT_NE(Game::image(game.tile(3, 5)).sprite, nullptr);
}

// The first pair joins straight along row 1, where columns 2 and 3 are empty. The second, (5,2)
// and (3,6), shares neither row nor column and needs one corner, at (5,6) or (3,2).
TEST_F(Selection, ASecondPairIsTakenWhileTheFirstRemovalStillRuns) {
    game.SetPicture(1, 1, 0);
    game.SetPicture(1, 4, 0);
    game.SetPicture(5, 2, 1);
    game.SetPicture(3, 6, 1);

    game.Press(1, 1);
    game.Press(1, 4);
    EXPECT_EQ(gc.Removals_Running(), 1);
    EXPECT_FALSE(gc.First_Clicked_Object);

    game.Press(5, 2);
    EXPECT_EQ(gc.First_Clicked_Object.get(), &game.tile(5, 2));
    game.Press(3, 6);
    EXPECT_EQ(gc.Removals_Running(), 2);
    EXPECT_EQ(gc.Score, 2);
    // The order matters: each pair gives two clicks and then its flying sound, and the second
    // pair's clicks are not held back by the first removal.
    EXPECT_EQ(game.Sounds(),
              (std::vector<std::string>{Click(), Click(), Flying(), Click(), Click(), Flying()}));
    // Straight (2 points), then one turn (3 points), one behind the other.
    EXPECT_EQ(gc.LinePos.size(), 5u);
    for (auto [r, c] : {std::pair{1, 1}, {1, 4}, {5, 2}, {3, 6}})
        EXPECT_EQ(Game::image(game.tile(r, c)).sprite, nullptr);

    // One second is enough for both removals to finish, and each must have taken its own points
    // off the line, leaving none of the five.
    game.world.RunFor(1.0);
    EXPECT_EQ(gc.Removals_Running(), 0);
    EXPECT_TRUE(gc.LinePos.empty());
}

TEST_F(Selection, SelectingATileEndsAHintOnShow) {
    game.SetPicture(2, 2, 0);
    gc.HINT = true;
    gc.HINT1 = true;
    game.world.Step();
    ASSERT_TRUE(gc.Hint1->activeSelf());
    ASSERT_FALSE(gc.Hint_Btn->enabled());

    // The press clears both flags itself; the hint boxes and the button are checked after one more
    // frame, when the refresh has acted on them.
    game.Press(2, 2);
    EXPECT_FALSE(gc.HINT);
    EXPECT_FALSE(gc.HINT1);
    game.world.Step();
    EXPECT_FALSE(gc.Hint1->activeSelf());
    EXPECT_FALSE(gc.Hint2->activeSelf());
    EXPECT_TRUE(gc.Hint_Btn->enabled());
    EXPECT_TRUE(gc.Blue1->activeSelf());
}

TEST_F(Selection, ASecondTileLeavesAHintOnShowAlone) {
    // Only a first selection ends a hint; the pair's press does not.
    game.SetPicture(2, 2, 0);
    game.SetPicture(4, 6, 1);
    game.Press(2, 2);
    // Raised only after the first press, which would have cleared it. The second tile has another
    // picture, so this is the press of a pair that fails.
    gc.HINT = true;
    game.Press(4, 6);
    EXPECT_TRUE(gc.HINT);
}

}  // namespace
