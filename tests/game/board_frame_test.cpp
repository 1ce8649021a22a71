// The board builder's start-up switches and its per-frame refresh: counters from the stored
// keys, every tile back to rest once no tile is selected, and the result texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/Draw.h"
#include "game/board_fixture.h"

namespace {

using board_test::MainScreen;
using board_test::Options;

std::string State(const engine::GameObject& tile) {
    return tile.GetComponent<engine::Animator>()->currentState();
}

void PlayEverywhere(GamePlay& board, const char* state) {
    for (const auto& tile : board.CardToSet) tile->GetComponent<engine::Animator>()->Play(state);
}

TEST(BoardStart, AStoppedClockRunsAgain) {
    MainScreen screen(Options{.timeScale = 0});
    EXPECT_FLOAT_EQ(screen.world.time().timeScale, 1);
}

struct IconCase {
    int sound, music;
    bool soundOffShown, musicOffShown;
};

// Named by its stored values, so the test's name is the same on every build.
void PrintTo(const IconCase& c, std::ostream* os) {
    *os << "Sound " << c.sound << ", Music " << c.music;
}

class OffIcons : public ::testing::TestWithParam<IconCase> {};

TEST_P(OffIcons, ShowWhenTheStoredSwitchIsNotOne) {
    const IconCase& c = GetParam();
    MainScreen screen(Options{.prefs = {{"Sound", c.sound}, {"Music", c.music}}});
    EXPECT_EQ(screen.board().SoundOff_icon->activeSelf(), c.soundOffShown);
    EXPECT_EQ(screen.board().MusicOff_icon->activeSelf(), c.musicOffShown);
}

INSTANTIATE_TEST_SUITE_P(Switches, OffIcons,
                         ::testing::Values(IconCase{1, 1, false, false},
                                           IconCase{0, 1, true, false}, IconCase{1, 0, false, true},
                                           IconCase{2, 2, true, true}));

TEST(BoardFrame, CountersFollowTheStoredKeysWithinAFrame) {
    MainScreen screen(Options{.level = 4, .prefs = {{"Hint", 3}, {"Reset", 1}}});
    GamePlay& board = screen.board();
    EXPECT_EQ(board.HintText->text, "3");
    EXPECT_EQ(board.ResetText->text, "1");
    EXPECT_EQ(board.Level_Text->text, "Stage\n4");

    screen.world.prefs().SetInt("Hint", 12);
    screen.world.prefs().SetInt("Reset", 0);
    screen.world.prefs().SetInt("Current_Level", 5);
    screen.world.Step();
    EXPECT_EQ(board.HintText->text, "12");
    EXPECT_EQ(board.ResetText->text, "0");
    EXPECT_EQ(board.Level_Text->text, "Stage\n5");

    // A counter written over by something else shows the stored value again, though the value
    // itself did not change.
    board.HintText->text = "overwritten";
    screen.world.Step();
    EXPECT_EQ(board.HintText->text, "12");
}

// A bold line's width in ems, from the counters' face's advances (digits 0.70, '+' 0.84; any
// other glyph taken as wide as the widest capital).
float BoldEms(const std::string& text) {
    float ems = 0;
    for (char ch : text) ems += ch >= '0' && ch <= '9' ? 0.70f : ch == '+' ? 0.84f : 1.0f;
    return ems;
}

TEST(BoardFrame, ABadgeShowsAnyCountInsideItself) {
    struct Case {
        int count;
        const char* shown;
    };
    const Case cases[] = {{0, "0"},     {7, "7"},
                          {99, "99"},   {100, "99+"},
                          {999, "99+"}, {2147483647, "99+"},
                          {-5, "0"},    {-2147483647 - 1, "0"}};
    for (auto shape : {board_test::kWide, board_test::kTall}) {
        MainScreen screen(Options{.screen = shape, .prefs = {{"Hint", 1}, {"Reset", 1}}});
        GamePlay& board = screen.board();
        for (const Case& c : cases) {
            screen.world.prefs().SetInt("Hint", c.count);
            screen.world.prefs().SetInt("Reset", c.count);
            screen.world.Step();
            const engine::DrawList list = engine::BuildDrawList(screen.world);
            for (engine::Text* label : {board.HintText.get(), board.ResetText.get()}) {
                EXPECT_EQ(label->text, c.shown) << c.count;
                // What the list draws: the text within its box, the badge's own space, at
                // the font size the list gives every back end.
                const auto texts = list.DrawnBy(label->gameObject());
                ASSERT_EQ(texts.size(), 1u);
                const float width = BoldEms(texts[0]->text) * texts[0]->fontSize;
                const engine::Rect disc = texts[0]->quad.Bounds();
                EXPECT_LE(width, disc.max.x - disc.min.x)
                    << c.count << " shown as " << texts[0]->text;
                EXPECT_GE(texts[0]->fontSize, (disc.max.y - disc.min.y) * 0.3f)
                    << "still legible: " << c.count;
            }
        }
    }
}

TEST(BoardFrame, AbsentCountersReadAsZero) {
    MainScreen screen(Options{.prefs = {}});
    EXPECT_EQ(screen.board().HintText->text, "0");
    EXPECT_EQ(screen.board().ResetText->text, "0");
}

TEST(BoardFrame, EveryTileReturnsToRestWhenNothingIsSelected) {
    MainScreen screen;
    GamePlay& board = screen.board();
    // A cleared cell is reset too.
    engine::GameObject& cleared = screen.tile(2, 3);
    cleared.GetComponent<engine::Image>()->sprite = nullptr;
    cleared.GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard = false;
    PlayEverywhere(board, "Tile_Hint");
    screen.world.Step();
    for (const auto& tile : board.CardToSet) EXPECT_EQ(State(*tile), "Tile_Stop") << tile->name();
}

// The board's list is open to others: a tile put in later, or one that gains a handler after
// frames have run, rests like the tiles the board made itself.
TEST(BoardFrame, TilesChangedAfterTheFirstFramesRestToo) {
    MainScreen screen;
    GamePlay& board = screen.board();
    screen.world.RunFrames(2);
    const auto animated = [&](const char* name) -> engine::Animator& {
        auto& animator = screen.world.CreateObject(name).AddComponent<engine::Animator>();
        animator.AddState("Tile_Stop");
        animator.AddState("Tile_Hint");
        animator.Play("Tile_Hint");
        return animator;
    };
    engine::Animator& newcomer = animated("newcomer");
    engine::GameObject& replaced = *board.CardToSet[5];
    board.CardToSet[5] = newcomer.gameObject().ref();
    engine::Animator& own = animated("handled");
    board.CardToSet.push_back(own.gameObject().ref());
    screen.world.Step();
    EXPECT_EQ(newcomer.currentState(), "Tile_Stop");
    EXPECT_EQ(own.currentState(), "Tile_Stop");

    // A handler added now sends the rest to its own animator instead.
    engine::Animator& elsewhere = animated("elsewhere");
    own.Play("Tile_Hint");
    own.gameObject().AddComponent<Tile_Controller>().Tiles = elsewhere.refAs<engine::Animator>();
    replaced.GetComponent<engine::Animator>()->Play("Tile_Hint");
    screen.world.Step();
    EXPECT_EQ(elsewhere.currentState(), "Tile_Stop");
    EXPECT_EQ(own.currentState(), "Tile_Hint");
    EXPECT_EQ(State(replaced), "Tile_Hint");  // no longer on the board's list
}

TEST(BoardFrame, ASelectedTileOrAHintAnimationKeepsTheStates) {
    MainScreen screen;
    GamePlay& board = screen.board();
    GameController& controller = screen.controller();

    controller.First_Clicked_Object = screen.tile(0, 0).ref();
    PlayEverywhere(board, "Tile_Scale");
    screen.world.Step();
    EXPECT_EQ(State(screen.tile(0, 0)), "Tile_Scale");
    EXPECT_EQ(State(screen.tile(4, 7)), "Tile_Scale");

    controller.First_Clicked_Object.reset();
    board.IsAnim_Stop = true;
    PlayEverywhere(board, "Tile_Hint");
    screen.world.Step();
    EXPECT_EQ(State(screen.tile(0, 0)), "Tile_Hint");
    EXPECT_EQ(State(screen.tile(4, 7)), "Tile_Hint");

    board.IsAnim_Stop = false;
    screen.world.Step();
    EXPECT_EQ(State(screen.tile(4, 7)), "Tile_Stop");
}

TEST(ResultTexts, StageScoreAndTheJoinedHeadline) {
    MainScreen screen(Options{.level = 7});
    screen.board().Set_Text_Cmplt(35);
    EXPECT_EQ(screen.board().Stage->text, "Stage\n7");
    EXPECT_EQ(screen.board().Score->text, "Score\n35");
    EXPECT_EQ(screen.board().Stage1->text, "Level7Complete");
    EXPECT_EQ(screen.board().Score1->text, "35");
}

}  // namespace
