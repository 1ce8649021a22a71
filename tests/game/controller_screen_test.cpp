// The game screen's start (banner, popups, line, highlight sizes) and the controller's
// per-frame refresh of the highlights, the hint button and the score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/Game_Popups.h"
#include "game/controller_fixture.h"

namespace {

using controller_test::AtLevel;
using controller_test::Game;
using controller_test::Options;

// Reads each panel through the table's pointer to member, so the list follows the order of
// Game_Popups. The pointers do not own the panels, and callers use them without a null check, so
// every panel must exist by the time this runs.
std::vector<engine::GameObject*> Popups(GameController& gc) {
    std::vector<engine::GameObject*> popups;
    for (const Game_Popup& row : Game_Popups) popups.push_back((gc.*row.panel).get());
    return popups;
}

// A popup fades in two places: the CanvasGroup on its first child, read here, and the panel's own
// Image colour, which the fade test checks separately. The panel must have a first child carrying
// a CanvasGroup.
float ContentAlpha(engine::GameObject& panel) {
    return panel.transform().GetChild(0).gameObject().GetComponent<engine::CanvasGroup>()->alpha;
}

TEST(ControllerStart, TakesTheBannerDownOnceThroughTheAdManager) {
    Game game;
    ASSERT_TRUE(game.ads);
    // Comparing the whole list also rejects a second banner call or any other ad request made by
    // the first frame. The two words are the showAgain and alter arguments.
    EXPECT_EQ(game.ads->What(), std::vector<std::string>{"banner false false"});
}

TEST(ControllerStart, RunsWithoutAnAdManager) {
    Options config;
    // The fixture destroys the real ad objects in any case, so without the recorder no ad
    // interface is registered at all.
    config.recordAds = false;
    Game game(config);
    EXPECT_EQ(Ads_Interface::Current(), nullptr);
    EXPECT_NE(GameController::instance, nullptr);
    EXPECT_TRUE(game.controller().Line);
}

TEST(ControllerStart, FadesOutAllSixPopupsOnItsOwnTimeline) {
    Options config;
    // Popups left on show by the scene: the start must still hide them.
    config.beforeStart = [](engine::World&) {
        // The hook runs inside the Game constructor, before `game` can be used, so the controller
        // is reached through its static instance.
        for (engine::GameObject* panel : Popups(*GameController::instance)) {
            panel->SetActive(true);
            panel->GetComponent<engine::Image>()->color = {0, 0, 0, 0.78f};
            panel->transform().GetChild(0).gameObject().GetComponent<engine::CanvasGroup>()->alpha =
                1;
        }
    };
    Game game(config);
    GameController& gc = game.controller();
    // The constructor has already run one frame, which started one sequence per popup with the
    // controller as owner.
    EXPECT_EQ(game.world.RunningSequences(gc), 6u);

    game.world.RunFor(0.25);  // the fade's 0.3 s delay: nothing has moved yet
    for (engine::GameObject* panel : Popups(gc)) {
        EXPECT_TRUE(panel->activeSelf()) << panel->name();
        EXPECT_EQ(ContentAlpha(*panel), 1.0f) << panel->name();
    }
    // About 0.77 s of game time has now passed since the start, counting the first frame, so the
    // delay and the fade must both be over.
    game.world.RunFor(0.5);
    for (engine::GameObject* panel : Popups(gc)) {
        EXPECT_FALSE(panel->activeSelf()) << panel->name();
        EXPECT_EQ(ContentAlpha(*panel), 0.0f) << panel->name();
        EXPECT_EQ(panel->GetComponent<engine::Image>()->color, (engine::Color{0, 0, 0, 0}))
            << panel->name();
    }
    EXPECT_EQ(game.world.RunningSequences(gc), 0u);
}

TEST(ControllerStart, FindsTheLineByNameClearsTheHintFlagsAndSetsTheLineWidth) {
    Options config;
    config.beforeStart = [](engine::World& world) {
        GameController& gc = *GameController::instance;
        // With the reference emptied, the start can only get the line back by looking it up in the
        // scene.
        gc.Line.reset();
        gc.HINT = true;
        gc.HINT1 = true;
        auto* line = world.Find("Line")->GetComponent<engine::LineRenderer>();
        // Two different widths, neither of them 20, show that the start writes both ends.
        line->startWidth = 3;
        line->endWidth = 4;
    };
    Game game(config);
    GameController& gc = game.controller();
    ASSERT_TRUE(gc.Line);
    EXPECT_EQ(&gc.Line->gameObject(), game.world.Find("Line"));
    EXPECT_EQ(gc.Line->startWidth, 20.0f);
    EXPECT_EQ(gc.Line->endWidth, 20.0f);
    EXPECT_FALSE(gc.HINT);
    EXPECT_FALSE(gc.HINT1);
    EXPECT_FALSE(gc.Hint1->activeSelf());
}

struct SizeCase {
    int level;
    engine::ScreenSize screen;
    engine::Vec2 size;
};

// GoogleTest finds this overload by argument type and uses it to describe the parameter when a
// case fails.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "level " << c.level << " on " << c.screen.width << "x" << c.screen.height;
}

class HighlightSizes : public ::testing::TestWithParam<SizeCase> {};

// Wide-screen side lengths as the scene would configure them.
constexpr float kL4 = 111, kL5 = 88, kL26 = 66;
constexpr engine::ScreenSize kWide{1920, 1080};  // exactly 9/16: wide
// Height over width is 0.45 here, below the 0.5625 of 9/16.
constexpr engine::ScreenSize kWider{2400, 1080};
// Ratios of 0.75 here and 0.625 for the next screen, both above 0.5625, so both take the tall
// sizes.
constexpr engine::ScreenSize kTall{1024, 768};
constexpr engine::ScreenSize kTall1610{1920, 1200};

TEST_P(HighlightSizes, AllFourBoxesTakeTheSizeOfTheBandAndScreenShape) {
    const SizeCase& k = GetParam();
    Options config = AtLevel(k.level, k.screen);
    config.beforeStart = [](engine::World&) {
        GameController& gc = *GameController::instance;
        // The three sides differ, so a box sized from the wrong field fails. They must be set
        // before the start, which is when the boxes are sized.
        gc.L_4_Box = kL4;
        gc.L_5_Box = kL5;
        gc.L_26_Box = kL26;
    };
    Game game(config);
    GameController& gc = game.controller();
    // Loops over the addresses of the references, so the controller's own fields are checked and
    // not copies.
    for (auto* box : {&gc.Blue1, &gc.Blue2, &gc.Hint1, &gc.Hint2}) {
        ASSERT_TRUE(*box);
        EXPECT_EQ((*box)->transform().size(), k.size) << (*box)->name();
    }
}

// Levels sit on both sides of each band edge: 4 and 5, 25 and 26, 40 and 41. Tall screens have
// four sizes but wide ones three, as levels from 41 on share L_26_Box: level 41 expects 65 x 100
// on 1024 x 768 and 66 x 66 on 1920 x 1080.
INSTANTIATE_TEST_SUITE_P(
    BandsAndScreens, HighlightSizes,
    ::testing::Values(SizeCase{1, kTall, {115, 190}}, SizeCase{4, kTall1610, {115, 190}},
                      SizeCase{5, kTall, {90, 125}}, SizeCase{25, kTall, {90, 125}},
                      SizeCase{26, kTall, {80, 110}}, SizeCase{40, kTall1610, {80, 110}},
                      SizeCase{41, kTall, {65, 100}}, SizeCase{99, kTall, {65, 100}},
                      SizeCase{0, kWide, {kL4, kL4}}, SizeCase{4, kWider, {kL4, kL4}},
                      SizeCase{5, kWide, {kL5, kL5}}, SizeCase{25, kWider, {kL5, kL5}},
                      SizeCase{26, kWide, {kL26, kL26}}, SizeCase{40, kWide, {kL26, kL26}},
                      SizeCase{41, kWide, {kL26, kL26}}, SizeCase{60, kWider, {kL26, kL26}}));

TEST(ControllerRefresh, SelectionHighlightsFollowTheSelectedTiles) {
    Game game;
    GameController& gc = game.controller();
    game.Settle();
    EXPECT_FALSE(gc.Blue1->activeSelf());
    EXPECT_FALSE(gc.Blue2->activeSelf());

    // Written straight to the field, with no press, so only the per-frame refresh can move the
    // highlight.
    gc.First_Clicked_Object = game.tile(2, 3).ref();
    game.world.Step();
    EXPECT_TRUE(gc.Blue1->activeSelf());
    EXPECT_EQ(gc.Blue1->transform().localPosition, game.tile(2, 3).transform().localPosition);
    EXPECT_FALSE(gc.Blue2->activeSelf());

    gc.Second_Clicked_Object = game.tile(4, 7).ref();
    game.world.Step();
    EXPECT_TRUE(gc.Blue2->activeSelf());
    EXPECT_EQ(gc.Blue2->transform().localPosition, game.tile(4, 7).transform().localPosition);

    // The first box is already on show, so its position must be refreshed every frame and not just
    // when it appears. Dropping the second tile in the same frame must hide only its own box.
    gc.First_Clicked_Object = game.tile(0, 0).ref();
    gc.Second_Clicked_Object.reset();
    game.world.Step();
    EXPECT_EQ(gc.Blue1->transform().localPosition, game.tile(0, 0).transform().localPosition);
    EXPECT_FALSE(gc.Blue2->activeSelf());

    gc.First_Clicked_Object.reset();
    game.world.Step();
    EXPECT_FALSE(gc.Blue1->activeSelf());
}

TEST(ControllerRefresh, AHintOnShowShowsItsHighlightsAndHoldsTheHintButton) {
    Game game;
    GameController& gc = game.controller();
    game.Settle();
    EXPECT_TRUE(gc.Hint_Btn->enabled());

    // Only the flag is set, without a search, so the boxes and the button must follow HINT itself.
    gc.HINT = true;
    game.world.Step();
    EXPECT_TRUE(gc.Hint1->activeSelf());
    EXPECT_TRUE(gc.Hint2->activeSelf());
    EXPECT_FALSE(gc.Hint_Btn->enabled());
    EXPECT_FALSE(gc.Hint_Btn->Pressable());

    gc.HINT = false;
    game.world.Step();
    EXPECT_FALSE(gc.Hint1->activeSelf());
    EXPECT_FALSE(gc.Hint2->activeSelf());
    EXPECT_TRUE(gc.Hint_Btn->enabled());
}

TEST(ControllerRefresh, WritesTheScoreUnderItsWord) {
    Game game;
    GameController& gc = game.controller();
    game.world.Step();
    EXPECT_EQ(game.board().Score_Text->text, "Score\n0");
    // Nothing announces the change, so the new text one frame later shows that the score is read
    // again on each refresh.
    gc.Score = 35;
    game.world.Step();
    EXPECT_EQ(game.board().Score_Text->text, "Score\n35");
}

}  // namespace
