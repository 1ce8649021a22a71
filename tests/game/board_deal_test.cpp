// Dealing the pictures: one deck entry per pair slot, doubled, shuffled and handed out in
// tile order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/board_fixture.h"

namespace {

using board_test::MainScreen;
using board_test::Options;

std::map<std::string, int> Counts(const std::vector<engine::SpriteRef>& pictures) {
    std::map<std::string, int> counts;
    for (const auto& p : pictures) ++counts[p ? p->name : std::string("<none>")];
    return counts;
}

// One level and seed to deal. GoogleTest finds the stream operator by argument lookup and uses it
// to describe a failing case instead of dumping its bytes.
struct DealCase {
    int level;
    std::uint64_t seed;
    friend std::ostream& operator<<(std::ostream& os, const DealCase& c) {
        return os << "level " << c.level << " seed " << c.seed;
    }
};

class Dealing : public ::testing::TestWithParam<DealCase> {};

TEST_P(Dealing, EveryPictureOnAnEvenNumberOfTilesFromTheBandsFirstPictures) {
    MainScreen screen(Options{.level = GetParam().level, .seed = GetParam().seed});
    GamePlay& board = screen.board();

    // Fatal on a mismatch, because the loop below indexes the deck by tile number and a shorter
    // deck would be read past its end.
    ASSERT_EQ(board.CardsOriginalSprite.size(), board.CardToSet.size());
    std::vector<engine::SpriteRef> onTiles;
    for (std::size_t k = 0; k < board.CardToSet.size(); ++k) {
        engine::SpriteRef p = MainScreen::picture(*board.CardToSet[k]);
        EXPECT_EQ(p, board.CardsOriginalSprite[k]) << "tile " << k << " shows deck entry " << k;
        onTiles.push_back(p);
    }
    for (const auto& [name, count] : Counts(onTiles)) {
        // Even rather than exactly two: a picture drawn for two pair slots lies on four tiles.
        EXPECT_EQ(count % 2, 0) << "picture " << name << " is on " << count << " tiles";
        const int number = std::stoi(name);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, board.Random_Limit) << "drawn from the band's first pictures only";
    }
    // The per-frame lists start with every tile, in tile order, with its dealt picture.
    ASSERT_EQ(board.AvailabeCardOnBoard.size(), board.CardToSet.size());
    ASSERT_EQ(board.AvailabeCardOnBoard_Sprites.size(), board.CardToSet.size());
    for (std::size_t k = 0; k < board.CardToSet.size(); ++k) {
        EXPECT_EQ(board.AvailabeCardOnBoard[k], board.CardToSet[k]);
        EXPECT_EQ(board.AvailabeCardOnBoard_Sprites[k], onTiles[k]);
    }
}

// The prefix registers these cases as Bands/Dealing, apart from the plain Dealing tests below.
INSTANTIATE_TEST_SUITE_P(Bands, Dealing,
                         ::testing::Values(DealCase{1, 1}, DealCase{1, 2}, DealCase{3, 77},
                                           DealCase{5, 3}, DealCase{26, 4}, DealCase{41, 5},
                                           DealCase{99, 6}));

TEST(Dealing, FiveByEightPutsSomePictureOnFourOrMoreTiles) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        MainScreen screen(Options{.level = 2, .seed = seed});
        std::vector<engine::SpriteRef> onTiles;
        for (const auto& tile : screen.board().CardToSet)
            onTiles.push_back(MainScreen::picture(*tile));
        auto counts = Counts(onTiles);
        int most = 0;
        for (const auto& [name, count] : counts) most = std::max(most, count);
        // Holds for any seed: 20 slots cannot all differ with 12 pictures, so at least one picture
        // fills two slots, and doubling makes that 2 * 2 = 4 tiles.
        EXPECT_GE(most, 4) << "20 pair slots from 12 pictures, seed " << seed;
        EXPECT_LE(counts.size(), 12u);
    }
}

TEST(Dealing, TheSeedDecidesTheDeal) {
    auto deal = [](std::uint64_t seed) {
        MainScreen screen(Options{.level = 30, .seed = seed});
        std::vector<std::string> names;
        for (const auto& tile : screen.board().CardToSet)
            names.push_back(MainScreen::picture(*tile)->name);
        // Names are copied out because the screen is destroyed on return; they also let deals from
        // two separate screens be compared by value.
        return names;
    };
    EXPECT_EQ(deal(11), deal(11));
    EXPECT_NE(deal(11), deal(12));
}

// A bare GamePlay without the game screen. Tests fill its tiles and deck by hand and call one
// dealing step directly, with no frame run in between.
class Deck : public ::testing::Test {
  protected:
    Deck() : world(backend, engine::WorldConfig::Quiet()) {
        gamePlay = &world.CreateObject("GamePlay").AddComponent<GamePlay>();
    }

    // n tiles with an image each; pictures "a", "b", ... for a deck.
    void MakeTiles(int n) {
        for (int k = 0; k < n; ++k) {
            auto& tile = world.CreateObject(std::to_string(k));
            // The shuffle test reads each tile's dealt picture from this image.
            tile.AddComponent<engine::Image>();
            gamePlay->CardToSet.push_back(tile.ref());
        }
    }
    // Each call makes a new sprite, so Named("1") twice gives two objects that share a name, like
    // the two halves of a pair.
    static engine::SpriteRef Named(std::string name) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = std::move(name);
        return s;
    }
    std::vector<std::string> DeckNames() const {
        std::vector<std::string> names;
        for (const auto& p : gamePlay->CardsOriginalSprite) names.push_back(p->name);
        return names;
    }

    // Declared before the world, which is constructed on it and must be destroyed first. gamePlay
    // only points at a component created in that world.
    engine::HeadlessBackend backend;
    engine::World world;
    GamePlay* gamePlay = nullptr;
};

TEST_F(Deck, InsertAppendsTheDeckFromItsStartUntilItMatchesTheTiles) {
    MakeTiles(6);
    gamePlay->CardsOriginalSprite = {Named("a"), Named("b"), Named("c")};
    gamePlay->My_insert_Buterfly();
    EXPECT_EQ(DeckNames(), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
}

// Length alone decides: four entries for four tiles stay as they are, even though "b" and "c" have
// no partner.
TEST_F(Deck, InsertDoesNothingWhenTheDeckIsAlreadyAsLongAsTheTiles) {
    MakeTiles(4);
    gamePlay->CardsOriginalSprite = {Named("a"), Named("b"), Named("c"), Named("a")};
    gamePlay->My_insert_Buterfly();
    EXPECT_EQ(DeckNames(), (std::vector<std::string>{"a", "b", "c", "a"}));
}

// With no entries to copy, the deck can never reach four, so the call has to return without
// filling it.
TEST_F(Deck, InsertWithAnEmptyDeckLeavesItEmpty) {
    MakeTiles(4);
    gamePlay->My_insert_Buterfly();
    EXPECT_TRUE(gamePlay->CardsOriginalSprite.empty());
}

TEST_F(Deck, ShufflePermutesTheDeckAndHandsEntryKToTileK) {
    MakeTiles(8);
    gamePlay->CardsOriginalSprite = {Named("1"), Named("2"), Named("3"), Named("4"),
                                     Named("1"), Named("2"), Named("3"), Named("4")};
    const auto before = DeckNames();
    // Gathered over all rounds, since a single shuffle may legitimately give back the starting
    // order. Each round shuffles the previous result but is compared with the first order.
    bool moved = false;
    for (int round = 0; round < 5; ++round) {
        gamePlay->Suffle_Card_Positions();
        auto after = DeckNames();
        moved = moved || after != before;
        // Repeats count here: losing a "1" and gaining a third "2" would fail, though the length
        // is still eight.
        EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin()));
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(gamePlay->CardToSet[k]->GetComponent<engine::Image>()->sprite,
                      gamePlay->CardsOriginalSprite[k]);
    }
    EXPECT_TRUE(moved) << "five shuffles of eight entries never changed the order";
}

}  // namespace
