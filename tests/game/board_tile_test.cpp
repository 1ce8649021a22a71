// The tile's press handler: first and second selection, deselecting, empty cells, and the
// hand-over of a pair to the connection test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/SoundBase.h"
#include "game/board_fixture.h"

namespace {

using board_test::MainScreen;
using board_test::Options;

// Each case gets its own screen at level 1 with three known pictures in the corner. Cases that
// press through PressOnScreen also cover the engine's hit test; those that use PressButton look
// only at what the press does.
class TilePress : public ::testing::Test {
  protected:
    TilePress() : screen(Options{.level = 1}) {
        // Known pictures on the top-left corner: (0,0) and (0,1) differ, (1,0) matches (0,0).
        SetPicture(screen.tile(0, 0), 0);
        SetPicture(screen.tile(0, 1), 1);
        SetPicture(screen.tile(1, 0), 0);
        // Drops what the start-up has played, so that the first Sounds() in a case reports that
        // case's presses alone.
        screen.Sounds();
    }

    void SetPicture(engine::GameObject& tile, int index) {
        tile.GetComponent<engine::Image>()->sprite =
            screen.board().Butterfly_Sprites.at(static_cast<std::size_t>(index));
    }
    // A cell needs both changes to count as empty here: no sprite, and the flag that marks it as
    // in play turned off. The removal test below expects the same state of a joined pair.
    static void Clear(engine::GameObject& tile) {
        tile.GetComponent<engine::Image>()->sprite = nullptr;
        tile.GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard = false;
    }
    static std::string State(const engine::GameObject& tile) {
        return tile.GetComponent<engine::Animator>()->currentState();
    }
    // Presses the tile where it is on screen, through the engine's hit test.
    engine::PressResult PressOnScreen(engine::GameObject& tile) {
        return screen.world.PressAt(tile.transform().WorldRect().Center());
    }

    MainScreen screen;
    // Compared with the whole list of sounds, so a second click or an added effect fails a case
    // just as silence does.
    const std::vector<std::string> click{"Btnclick"};
};

// Both hint flags are raised by hand first; otherwise finding them false after the press would
// prove nothing.
TEST_F(TilePress, FirstPressSelectsClicksAndEndsAHintOnShow) {
    GameController& g = screen.controller();
    g.HINT = true;
    g.HINT1 = true;
    engine::GameObject& tile = screen.tile(0, 0);

    auto result = PressOnScreen(tile);

    EXPECT_TRUE(result.pressed);
    EXPECT_EQ(result.hit, &tile);
    EXPECT_EQ(g.First_Clicked_Object.get(), &tile);
    EXPECT_FALSE(g.Second_Clicked_Object);
    EXPECT_FALSE(g.HINT);
    EXPECT_FALSE(g.HINT1);
    EXPECT_EQ(State(tile), "Tile_Scale");
    EXPECT_EQ(screen.Sounds(), click);
}

TEST_F(TilePress, PressingTheSelectedTileAgainDeselectsIt) {
    GameController& g = screen.controller();
    engine::GameObject& tile = screen.tile(0, 0);
    PressOnScreen(tile);
    screen.world.Step();  // the highlight moves over the tile; it must not catch the press
    // Moves the scale away from one, as the selection's animation might, so that the check below
    // can only pass if deselecting resets it.
    tile.transform().localScale = {0.9f, 0.9f, 0.9f};
    screen.Sounds();

    auto result = PressOnScreen(tile);

    EXPECT_TRUE(result.pressed);
    EXPECT_FALSE(g.First_Clicked_Object);
    EXPECT_FALSE(g.Second_Clicked_Object);
    EXPECT_EQ(tile.transform().localScale, engine::Vec3::One());
    EXPECT_EQ(State(tile), "Tile_Stop");
    EXPECT_EQ(screen.Sounds(), click);
    EXPECT_EQ(g.Score, 0);
}

// Tries the empty cell twice: with nothing selected, and with (0,0) selected, where the press must
// neither replace the first tile nor become the second.
TEST_F(TilePress, AnEmptyCellChangesNothingAndIsSilent) {
    GameController& g = screen.controller();
    engine::GameObject& empty = screen.tile(3, 3);
    Clear(empty);

    MainScreen::PressButton(empty);
    EXPECT_FALSE(g.First_Clicked_Object);
    EXPECT_TRUE(screen.Sounds().empty());

    MainScreen::PressButton(screen.tile(0, 0));
    // Discards the click of selecting (0,0); the silence checked below then belongs to the empty
    // cell.
    screen.Sounds();
    MainScreen::PressButton(empty);
    EXPECT_EQ(g.First_Clicked_Object.get(), &screen.tile(0, 0));
    EXPECT_FALSE(g.Second_Clicked_Object);
    EXPECT_TRUE(screen.Sounds().empty());
}

// Pictures 0 and 1 cannot pair, so the second press clears both references, yet both tiles keep
// their sprites and the score stays 0.
TEST_F(TilePress, ADifferentPictureEndsTheSelectionWithoutScoring) {
    GameController& g = screen.controller();
    MainScreen::PressButton(screen.tile(0, 0));
    screen.Sounds();
    engine::GameObject& other = screen.tile(0, 1);

    MainScreen::PressButton(other);

    EXPECT_FALSE(g.First_Clicked_Object);
    EXPECT_FALSE(g.Second_Clicked_Object);
    EXPECT_EQ(State(other), "Tile_Stop");
    EXPECT_EQ(screen.Sounds(), click);
    EXPECT_EQ(g.Score, 0);
    EXPECT_TRUE(MainScreen::picture(screen.tile(0, 0)));
    EXPECT_TRUE(MainScreen::picture(other));
}

// The two tiles share picture 0 and touch, (1,0) lying one row from (0,0), so nothing can block
// the route between them.
TEST_F(TilePress, AJoinablePairGoesToTheConnectionTestAndTheSelectionEnds) {
    GameController& g = screen.controller();
    engine::GameObject& first = screen.tile(0, 0);
    engine::GameObject& second = screen.tile(1, 0);
    MainScreen::PressButton(first);
    MainScreen::PressButton(second);

    EXPECT_FALSE(g.First_Clicked_Object);
    EXPECT_FALSE(g.Second_Clicked_Object);
    // The removal turns both into empty cells in its first step.
    EXPECT_FALSE(MainScreen::picture(first));
    EXPECT_FALSE(MainScreen::picture(second));
    EXPECT_FALSE(first.GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard);
    EXPECT_EQ(g.Score, 1);

    // A new selection is taken while that removal still runs.
    MainScreen::PressButton(screen.tile(0, 1));
    // Tile (0,1) still has picture 1 and took no part in the removal, so it becomes a fresh first
    // selection instead of being ignored.
    EXPECT_EQ(g.First_Clicked_Object.get(), &screen.tile(0, 1));
}

// Stays outside the fixture, which builds its screen with the persistent objects. The assertion on
// SoundBase::Instance makes sure that no player is around, since otherwise the press would not
// exercise the path without sound.
TEST(TilePressAlone, WithoutSoundPlayerTheSelectionStillWorks) {
    MainScreen bare(Options{.persistent = false});
    ASSERT_EQ(SoundBase::Instance, nullptr);
    MainScreen::PressButton(bare.tile(0, 0));
    EXPECT_EQ(bare.controller().First_Clicked_Object.get(), &bare.tile(0, 0));
    EXPECT_TRUE(bare.Sounds().empty());
}

}  // namespace
