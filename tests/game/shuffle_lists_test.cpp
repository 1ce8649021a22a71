// The on-board lists (tiles in play and their pictures) and the shuffle request: what it
// spends, what it keeps, its 0.5 s lock, the refused shuffle, and a shuffle asked for while a
// removal still animates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "game/controller_fixture.h"

namespace {

using controller_test::AtLevel;
using controller_test::Game;
using controller_test::Options;

// Picture name -> number of tiles showing it, over the whole band.
std::map<std::string, int> PictureCounts(Game& game) {
    // Tiles without a sprite are skipped, so a picture that has left the board has no entry at
    // all, not one with a count of 0. Two maps are equal only if they agree on that as well.
    std::map<std::string, int> counts;
    for (int r = 0; r < game.rows(); ++r)
        for (int c = 0; c < game.columns(); ++c)
            if (const auto& sprite = Game::image(game.tile(r, c)).sprite) ++counts[sprite->name];
    return counts;
}

// Derives the expected lists from CardToSet and the in-play flag, then compares them entry by
// entry. Order counts: both lists must follow creation order, and entry i of the sprites must be
// the picture of tile i.
void ExpectListsMatchTheBoard(Game& game) {
    GamePlay& board = game.board();
    std::vector<GamePlay::TileRef> inPlay;
    for (const auto& tile : board.CardToSet)
        if (Game::handler(*tile).isAvailabeforPlayOnBoard) inPlay.push_back(tile);
    ASSERT_EQ(board.AvailabeCardOnBoard, inPlay);
    // Has to stop here on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(board.AvailabeCardOnBoard_Sprites.size(), inPlay.size());
    for (std::size_t i = 0; i < inPlay.size(); ++i)
        EXPECT_EQ(board.AvailabeCardOnBoard_Sprites[i], Game::image(*inPlay[i]).sprite)
            << "entry " << i;
}

// Presses the shuffle button on screen.
void PressShuffle(Game& game) {
    // Goes through the screen position and not a direct call, so a locked button can refuse the
    // press.
    const engine::Vec3 p = game.controller().Reset_Btn->transform().position();
    game.backend.Press({p.x, p.y});
    game.world.Step();
}

class Lists : public ::testing::TestWithParam<int> {};

TEST_P(Lists, RightAfterTheDealTheyHoldEveryTileInCreationOrderWithItsPicture) {
    Game game(AtLevel(GetParam()));
    GamePlay& board = game.board();
    EXPECT_EQ(board.AvailabeCardOnBoard.size(),
              static_cast<std::size_t>(game.rows() * game.columns()));
    EXPECT_EQ(board.AvailabeCardOnBoard, board.CardToSet);
    ExpectListsMatchTheBoard(game);
}

INSTANTIATE_TEST_SUITE_P(Bands, Lists, ::testing::Values(1, 5, 26, 41));

TEST(ListsRebuild, ARemovedPairLeavesBothListsOnceTheRemovalHasEnded) {
    Game game(AtLevel(5));
    game.Settle();
    game.ClearAll();
    // With ten columns, c / 2 gives 0 0 1 1 2 2 3 3 4 4, so the tiles at columns 4 and 5 share
    // picture 2 and touch each other.
    for (int c = 0; c < game.columns(); ++c) game.SetPicture(2, c, c / 2);  // pairs side by side
    // Brings the lists in line with the board just laid out by hand, before they are counted.
    game.RebuildLists();
    ASSERT_EQ(game.board().AvailabeCardOnBoard.size(), 10u);

    game.Press(2, 4);
    game.Press(2, 5);
    // Gives the removal time to end, since that is when the lists are rebuilt: 10 - 2 = 8 tiles
    // remain.
    game.world.RunFor(1.0);
    ExpectListsMatchTheBoard(game);
    EXPECT_EQ(game.board().AvailabeCardOnBoard.size(), 8u);
    for (const auto& tile : game.board().AvailabeCardOnBoard) {
        EXPECT_NE(tile.get(), &game.tile(2, 4));
        EXPECT_NE(tile.get(), &game.tile(2, 5));
    }
}

TEST(ListsRebuild, TheLastPairEmptiesThemAndCompletesTheLevelOnce) {
    Game game(AtLevel(7));
    game.Settle();
    game.ClearAll();
    game.SetPicture(4, 4, 3);
    game.SetPicture(4, 5, 3);
    game.RebuildLists();
    // Drops earlier sounds so that the count of the win sound covers only this pair.
    game.Sounds();

    game.Press(4, 4);
    game.Press(4, 5);
    game.world.RunFor(1.0);
    EXPECT_TRUE(game.board().AvailabeCardOnBoard.empty());
    EXPECT_TRUE(game.board().AvailabeCardOnBoard_Sprites.empty());
    const auto sounds = game.Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundBase::Instance->winsound->name), 1);
    // Completing level 7 stores 8 as the current level.
    EXPECT_EQ(game.world.prefs().GetInt(Prefs_Keys::Current_Level), 8);
}

// A settled level 5 board with four tiles already cleared and a chosen number of shuffles in hand.
// Derived fixtures pass another number to the constructor.
class Shuffle : public ::testing::Test {
  protected:
    explicit Shuffle(int resets = 1) : game(Resets(resets)), gc(game.controller()) {
        game.Settle();
        // Some pairs already removed.
        for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {3, 4}, {6, 9}}) game.Clear(r, c);
        game.RebuildLists();
        game.Sounds();
    }
    // Static because it runs while `game` is still being constructed, before the fixture's members
    // can be used.
    static Options Resets(int resets) {
        Options c = AtLevel(5);
        c.prefs["Reset"] = resets;
        return c;
    }
    // One pointer per tile in creation order, null for a cleared tile. Unlike PictureCounts, this
    // notices when a picture moves to another tile.
    std::vector<const engine::Sprite*> Pictures() {
        std::vector<const engine::Sprite*> pictures;
        for (const auto& tile : game.board().CardToSet)
            pictures.push_back(Game::image(*tile).sprite.get());
        return pictures;
    }

    // Must be declared before gc, which refers to the controller inside it and is initialised from
    // it.
    Game game;
    GameController& gc;
};

TEST_F(Shuffle, SpendsOneAndDealsThePicturesInPlayAgainOverTheTilesInPlay) {
    const auto countsBefore = PictureCounts(game);
    const auto picturesBefore = Pictures();
    std::vector<std::string> names;
    std::vector<engine::Vec3> positions;
    for (const auto& tile : game.board().CardToSet) {
        // Names and positions are noted because a shuffle moves the pictures only: tile k must
        // keep its name and place.
        names.push_back(tile->name());
        positions.push_back(tile->transform().localPosition);
    }
    gc.HINT = true;

    PressShuffle(game);
    EXPECT_EQ(game.world.prefs().GetInt(Prefs_Keys::Reset), 0);
    EXPECT_EQ(game.Sounds(), std::vector<std::string>{SoundBase::Instance->Btnclick->name});
    EXPECT_FALSE(gc.HINT);
    // Equal counts with a different arrangement, checked next, mean that the pictures were dealt
    // again and none was added or lost.
    EXPECT_EQ(PictureCounts(game), countsBefore);
    EXPECT_NE(Pictures(), picturesBefore);
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {3, 4}, {6, 9}}) {
        EXPECT_EQ(Game::image(game.tile(r, c)).sprite, nullptr);
        EXPECT_FALSE(Game::handler(game.tile(r, c)).isAvailabeforPlayOnBoard);
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(game.board().CardToSet[k]->name(), names[k]);
        EXPECT_EQ(game.board().CardToSet[k]->transform().localPosition, positions[k]);
    }
    ExpectListsMatchTheBoard(game);

    game.world.Step();  // the hint's highlights go with it
    EXPECT_FALSE(gc.Hint1->activeSelf());
    EXPECT_TRUE(gc.Hint_Btn->enabled());
}

class ShuffleTwice : public Shuffle {
  protected:
    ShuffleTwice() : Shuffle(2) {}
};

TEST_F(ShuffleTwice, TheButtonIsLockedForHalfASecond) {
    PressShuffle(game);
    ASSERT_EQ(game.world.prefs().GetInt(Prefs_Keys::Reset), 1);
    EXPECT_FALSE(gc.Reset_Btn->interactable);
    EXPECT_TRUE(gc.Reset_Btn->gameObject().activeInHierarchy());  // it stays on screen
    const auto dealt = Pictures();

    // 0.4 s is still inside the 0.5 s lock, so the next press must neither spend a shuffle nor
    // move a picture. A further 0.15 s brings the total past 0.55 s, and the button works again.
    game.world.RunFor(0.4);
    PressShuffle(game);
    EXPECT_EQ(game.world.prefs().GetInt(Prefs_Keys::Reset), 1);
    EXPECT_EQ(Pictures(), dealt);

    game.world.RunFor(0.15);
    EXPECT_TRUE(gc.Reset_Btn->interactable);
    PressShuffle(game);
    EXPECT_EQ(game.world.prefs().GetInt(Prefs_Keys::Reset), 0);
}

class ShuffleNoneLeft : public Shuffle {
  protected:
    ShuffleNoneLeft() : Shuffle(0) {}
};

TEST_F(ShuffleNoneLeft, OpensTheShuffleOfferHoldsTheTimerAndSilencesTheMusic) {
    const auto before = Pictures();
    gc.HINT = true;
    // The timer must be running and the music on beforehand, or the checks after the press would
    // prove nothing.
    ASSERT_FALSE(Timer::Inst->IsTimerStop);
    ASSERT_TRUE(MusicBase::Instance->Music->enabled());

    PressShuffle(game);
    EXPECT_EQ(game.Sounds(), std::vector<std::string>{SoundBase::Instance->Btnclick->name});
    EXPECT_EQ(game.world.prefs().GetInt(Prefs_Keys::Reset), 0);
    EXPECT_TRUE(Timer::Inst->IsTimerStop);
    EXPECT_FALSE(MusicBase::Instance->Music->enabled());
    // A refused shuffle leaves the hint alone, whereas a granted one clears it.
    EXPECT_TRUE(gc.HINT);
    EXPECT_EQ(Pictures(), before);
    EXPECT_TRUE(gc.Reset_Btn->interactable);  // a refused shuffle does not lock the button

    // Long enough for the offer's fade-in to finish, so the opacity can be compared with exactly
    // 1.
    game.world.RunFor(1.0);
    ASSERT_TRUE(gc.WatchAdsForReset_Panel);
    EXPECT_TRUE(gc.WatchAdsForReset_Panel->activeSelf());
    EXPECT_EQ(gc.WatchAdsForReset_Panel->transform()
                  .GetChild(0)
                  .gameObject()
                  .GetComponent<engine::CanvasGroup>()
                  ->alpha,
              1.0f);
}

class ShuffleDuringRemoval : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ShuffleDuringRemoval, NeverGivesAClearedTileAPictureAgain) {
    Options config = AtLevel(5);
    // A different seed changes what the random deal does, so the rule is tried on several outcomes
    // and does not rest on one lucky shuffle.
    config.seed = GetParam();
    Game game(config);
    GameController& gc = game.controller();
    game.Settle();
    // A pair that connects: two neighbours with the same picture.
    game.SetPicture(3, 4, 0);
    game.SetPicture(3, 5, 0);
    game.RebuildLists();
    const auto countsBefore = PictureCounts(game);

    game.Press(3, 4);
    game.Press(3, 5);
    // The shuffle has to arrive while the removal is still running, so this is checked before the
    // button is pressed.
    ASSERT_EQ(gc.Removals_Running(), 1);
    PressShuffle(game);
    ASSERT_EQ(game.world.prefs().GetInt(Prefs_Keys::Reset), 2);

    // Run twice: right after the shuffle, and again once the removal has ended and rebuilt the
    // lists, as either could put a picture back.
    auto expectCleared = [&] {
        for (int c : {4, 5}) {
            EXPECT_EQ(Game::image(game.tile(3, c)).sprite, nullptr) << "column " << c;
            EXPECT_FALSE(Game::handler(game.tile(3, c)).isAvailabeforPlayOnBoard) << "column " << c;
        }
    };
    expectCleared();
    auto countsAfter = countsBefore;
    // Picture index 0 is the sprite named "1", and the removed pair takes two of them. The entry
    // is erased at zero to match the form PictureCounts returns.
    countsAfter["1"] -= 2;
    if (countsAfter["1"] == 0) countsAfter.erase("1");
    EXPECT_EQ(PictureCounts(game), countsAfter);

    game.world.RunFor(1.0);  // the removal ends and rebuilds the lists
    EXPECT_EQ(gc.Removals_Running(), 0);
    expectCleared();
    EXPECT_EQ(PictureCounts(game), countsAfter);
    ExpectListsMatchTheBoard(game);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShuffleDuringRemoval, ::testing::Values(1u, 2u, 3u, 0x5eedu));

}  // namespace
