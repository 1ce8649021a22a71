// The "main" scene's content and wiring: what the components are given, the names screens
// and tests look for, and presses reaching their handlers through the hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Game_Popups.h"
#include "game/board_fixture.h"

namespace {

using board_test::kTall;
using board_test::kWide;
using board_test::MainScreen;
using board_test::Options;

// A tile picture and the template that flies away when it is matched are tied by list index alone,
// so an entry added to or moved in one list has to be changed in the other as well.
TEST(MainScene, PicturesAndTheirFlyAwayTemplatesInTheSameOrder) {
    MainScreen screen;
    const auto& pictures = screen.board().Butterfly_Sprites;
    ASSERT_GE(pictures.size(), 24u);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        ASSERT_TRUE(pictures[k]);
        // Names count from 1 while indexes count from 0: pictures[0] is named "1" and pictures[23]
        // is named "24".
        EXPECT_EQ(pictures[k]->name, std::to_string(k + 1));
        EXPECT_GT(pictures[k]->width, 0);
        EXPECT_GT(pictures[k]->height, 0);
    }
    const auto& flyAway = screen.controller().anim_Butter;
    // Equal sizes, with at least 24 pictures asserted above, make index 6 below valid; a failed
    // ASSERT leaves the test before that access.
    ASSERT_EQ(flyAway.size(), pictures.size());
    // Template n - 1 shows picture n and can follow a path.
    engine::GameObject& sample =
        screen.world.Instantiate(flyAway[6], "probe", {}, &screen.controller().Parent->transform());
    EXPECT_EQ(sample.GetComponent<engine::Image>()->sprite, pictures[6]);
    EXPECT_NE(sample.GetComponent<engine::PathFollower>(), nullptr);
    EXPECT_GE(screen.controller().All_Path.size(), 2u);
    for (const auto& path : screen.controller().All_Path) {
        ASSERT_TRUE(path);
        EXPECT_GE(path->points.size(), 2u);
    }
}

TEST(MainScene, TheSixPopupsStartHiddenWithABackdropAndAContentGroup) {
    MainScreen screen;
    GameController& g = screen.controller();
    for (const Game_Popup& row : Game_Popups) {
        // Each row holds a pointer to a member of the controller, so this is the address of the
        // controller's own reference. It is tested for being set before the double dereference
        // reaches the panel object.
        const auto* panel = &(g.*row.panel);
        ASSERT_TRUE(*panel);
        engine::GameObject& p = **panel;
        EXPECT_FALSE(p.activeSelf()) << p.name();
        EXPECT_NE(p.GetComponent<engine::Image>(), nullptr) << p.name();
        // The first child is taken as the content group, so a decoration placed ahead of it in the
        // hierarchy would fail here.
        ASSERT_GE(p.transform().childCount(), 1u);
        auto* group = p.transform().GetChild(0).gameObject().GetComponent<engine::CanvasGroup>();
        ASSERT_NE(group, nullptr) << p.name();
        EXPECT_FLOAT_EQ(group->alpha, 0) << p.name();
        // Full screen: the backdrop covers the canvas.
        EXPECT_FLOAT_EQ(p.transform().anchorMin.x, 0);
        EXPECT_FLOAT_EQ(p.transform().anchorMax.y, 1);
    }
}

TEST(MainScene, ButtonsAreNamedAfterTheirHandlers) {
    MainScreen screen;
    const std::vector<std::string> names{"Hint_Btn",         "Reset_Btn",
                                         "Pause_Btn",        "Setting_Btn",
                                         "Next_Btn",         "Retry_Btn",
                                         "Home_Btn",         "Resume_Btn",
                                         "Quit_Btn",         "Setting_Panel_Close",
                                         "Watch_Ads_Hint",   "Watch_Ads_Hint_Close",
                                         "Watch_Ads_Reset",  "Watch_Ads_Reset_Close",
                                         "Music_On_Off_Btn", "Sound_On_Off_Btn"};
    for (const auto& name : names) {
        // The lookup takes in inactive objects, so a button inside a panel that starts hidden is
        // found too.
        engine::GameObject* o = screen.world.FindIncludingInactive(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->GetComponent<engine::Button>(), nullptr) << name;
    }
    // Compares addresses, not names: the controller's field has to refer to the very object that
    // the name lookup returns.
    EXPECT_EQ(&screen.controller().Hint_Btn->gameObject(), screen.world.Find("Hint_Btn"));
    EXPECT_EQ(&screen.controller().Reset_Btn->gameObject(), screen.world.Find("Reset_Btn"));
}

TEST(MainScene, TheConnectingLineAndTheHighlightsAreWired) {
    MainScreen screen;
    GameController& g = screen.controller();
    ASSERT_TRUE(g.Line);
    EXPECT_EQ(g.Line->gameObject().name(), "Line");
    EXPECT_FLOAT_EQ(g.Line->startWidth, 20);
    EXPECT_FLOAT_EQ(g.Line->endWidth, 20);
    // A highlight must stay out of hit testing, or one lying over a tile could take the press
    // meant for that tile.
    for (const auto* box : {&g.Blue1, &g.Blue2, &g.Hint1, &g.Hint2}) {
        ASSERT_TRUE(*box);
        EXPECT_FALSE((*box)->GetComponent<engine::Image>()->raycastTarget) << (*box)->name();
    }
    EXPECT_TRUE(g.ForAnim1);
    EXPECT_TRUE(g.ForAnim2);
    EXPECT_TRUE(g.Parent);
    EXPECT_FLOAT_EQ(g.L_4_Box, 130);
    EXPECT_FLOAT_EQ(g.L_5_Box, 100);
    EXPECT_FLOAT_EQ(g.L_26_Box, 70);
    EXPECT_TRUE(screen.timer().slider);
}

TEST(MainScene, TheCanvasFollowsTheScreensShape) {
    for (auto shape : {kWide, kTall}) {
        MainScreen screen(Options{.screen = shape});
        auto* scaler = screen.world.Find("Canvas")->GetComponent<engine::ScreenFitCanvas>();
        ASSERT_NE(scaler, nullptr);
        EXPECT_FLOAT_EQ(scaler->referenceResolution.x, 1920);
        EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 1080);
        // The reference size stays 1920 by 1080 for both shapes; what changes is the match value,
        // 1 on a tall screen and 0 otherwise.
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight,
                        GamePlay::IsTallScreen(shape.width, shape.height) ? 1.0f : 0.0f);
    }
}

// Every tile of the largest board lies on the screen and takes its own press.
TEST(MainScene, EveryTileIsOnScreenAndPressable) {
    for (auto shape : {kWide, kTall}) {
        MainScreen screen(Options{.level = 41, .screen = shape});
        for (const auto& tile : screen.board().CardToSet) {
            engine::Vec2 c = tile->transform().WorldRect().Center();
            EXPECT_GT(c.x, 0);
            EXPECT_LT(c.x, float(shape.width));
            EXPECT_GT(c.y, 0);
            EXPECT_LT(c.y, float(shape.height));
            // Equality with the tile itself also shows that no other hit target lies over its
            // centre.
            EXPECT_EQ(screen.world.HitTest(c), tile.get()) << tile->name();
        }
    }
}

// A finger that lands between tiles meant the nearer one: on every band and shape, a press a
// quarter into the gap between two neighbours (across, down, or diagonally between four) reaches
// the nearer tile, and nothing past half a pitch outside the board.
TEST(MainScene, APressInTheGapBetweenTilesReachesTheNearerTile) {
    for (int level : {1, 5, 26, 41})
        for (auto shape : {kWide, kTall}) {
            MainScreen screen(Options{.level = level, .screen = shape});
            const std::string where =
                "level " + std::to_string(level) + " " + std::to_string(shape.width);
            auto rect = [&](int i, int j) { return screen.tile(i, j).transform().WorldRect(); };
            // Turns a point into the object whose button would take the press, or null when no
            // button does, so results compare directly with tile addresses.
            auto reached = [&](engine::Vec2 p) -> const engine::GameObject* {
                const engine::Button* b = screen.world.ControlUnder(p).button;
                return b ? &b->gameObject() : nullptr;
            };
            const int rows = screen.rows(), columns = screen.columns();
            // Both loops stop one short of the end because each step reads the neighbour to the
            // right and the one below.
            for (int i = 0; i + 1 < rows; ++i)
                for (int j = 0; j + 1 < columns; ++j) {
                    const engine::Rect a = rect(i, j), across = rect(i, j + 1),
                                       down = rect(i + 1, j);
                    // With a gap from x = 100 to x = 108, the two presses across land at 102,
                    // nearer this tile, and at 106, nearer the right neighbour.
                    const float x0 = a.max.x, x1 = across.min.x;  // the gap across
                    const float y0 = a.min.y, y1 = down.max.y;    // the gap down (y grows up)
                    const float cy = a.Center().y, cx = a.Center().x;
                    const auto* here = &screen.tile(i, j);
                    const std::string at = where + " tile " + here->name();
                    // A gap of zero width would put the quarter points on the tiles' own edges,
                    // and the checks below would say nothing about gaps.
                    ASSERT_GT(x1, x0) << at;
                    ASSERT_GT(y0, y1) << at;
                    EXPECT_EQ(reached({x0 + (x1 - x0) / 4, cy}), here) << at;
                    EXPECT_EQ(reached({x1 - (x1 - x0) / 4, cy}), &screen.tile(i, j + 1)) << at;
                    EXPECT_EQ(reached({cx, y0 - (y0 - y1) / 4}), here) << at;
                    EXPECT_EQ(reached({cx, y1 + (y0 - y1) / 4}), &screen.tile(i + 1, j)) << at;
                    // A quarter in from this tile both ways: its corner is the nearest of the four
                    // around the crossing.
                    EXPECT_EQ(reached({x0 + (x1 - x0) / 4, y0 - (y0 - y1) / 4}), here) << at;
                }
            // Half the widest pitch past the left column's centre, and a little further.
            const engine::Rect first = rect(0, 0), second = rect(0, 1);
            // Reach to the left is measured from the tile's centre. With a pitch of 100 this press
            // lands 45 left of it, still within half a pitch.
            const float pitch = second.Center().x - first.Center().x;
            EXPECT_EQ(reached({first.Center().x - pitch * 0.45f, first.Center().y}),
                      &screen.tile(0, 0))
                << where;
            // Pitches may differ between columns, so the outside point is based on the widest.
            // With pitches of 100 and 120 it lies 66 left of the centre, past half of either.
            float widest = 0;
            for (int j = 0; j + 1 < columns; ++j)
                widest = std::max(widest, rect(0, j + 1).Center().x - rect(0, j).Center().x);
            EXPECT_EQ(reached({first.Center().x - widest * 0.55f, first.Center().y}), nullptr)
                << where;
        }
}

// The gap beside a cleared cell belongs to the tile still shown, and a real press there (the
// platform's, through the next frame) selects it.
TEST(MainScene, AGapPressBesideAClearedCellSelectsTheShownTile) {
    MainScreen screen(Options{.level = 41});
    screen.Settle();
    // Clearing the cell and making its image transparent are separate steps here; both are done
    // before any press is tried.
    screen.Clear(2, 4);
    screen.image(2, 4).color.a = 0;  // as the removal leaves it: drawn as nothing
    const engine::Rect shown = screen.tile(2, 3).transform().WorldRect();
    const engine::Rect cleared = screen.tile(2, 4).transform().WorldRect();
    const float gap = cleared.min.x - shown.max.x;
    const float y = shown.Center().y;
    // This point is a quarter of the gap from the cleared cell, so that cell is the nearer one and
    // no button answers. The press below is a quarter from the shown tile instead.
    EXPECT_EQ(screen.world.ControlUnder({cleared.min.x - gap / 4, y}).button, nullptr);
    // The press is queued in the back end and takes effect during Step, so the selection is read
    // after the frame.
    screen.backend.Press({shown.max.x + gap / 4, y});
    screen.world.Step();
    EXPECT_EQ(screen.controller().First_Clicked_Object.get(), &screen.tile(2, 3));
}

TEST(MainScene, TheHintAndShuffleButtonsReachTheirHandlers) {
    MainScreen screen(Options{.prefs = {{"Hint", 2}, {"Reset", 2}}});
    // PressAt runs the handler at once, so the stored counts can be read without stepping a frame.
    // Each starts at 2 and drops to 1.
    auto press = [&](const char* name) {
        return screen.world.PressAt(screen.world.Find(name)->transform().WorldRect().Center());
    };
    EXPECT_TRUE(press("Reset_Btn").pressed);
    EXPECT_EQ(screen.world.prefs().GetInt("Reset"), 1);
    EXPECT_TRUE(press("Hint_Btn").pressed);
    EXPECT_EQ(screen.world.prefs().GetInt("Hint"), 1);
}

TEST(MainScene, AMinuteOfRandomPressesKeepsTheBoardModelWhole) {
    // The fixed seed makes the run of presses repeatable, so a failure can be reproduced.
    MainScreen screen(Options{.level = 5, .seed = 42});
    GamePlay& board = screen.board();
    // Sets ignore order, so tiles may change places in the list during play, but a lost or renamed
    // one shows up in the comparison at the end.
    std::set<std::string> names;
    for (const auto& tile : board.CardToSet) names.insert(tile->name());
    // 3600 frames make a minute at 60 a second; a press on each fifth frame gives 720 presses.
    for (int frame = 0; frame < 3600; ++frame) {
        if (frame % 5 == 0) {
            // The index has to stay within 0 to 69 for the 70 tiles. The reference is used before
            // Step, while the list is unchanged.
            const auto& tile =
                board.CardToSet[static_cast<std::size_t>(screen.world.random().Range(0, 70))];
            screen.backend.Press(tile->transform().WorldRect().Center());
        }
        screen.world.Step();
    }
    ASSERT_EQ(board.CardToSet.size(), 70u);
    std::set<std::string> after;
    for (const auto& tile : board.CardToSet) {
        ASSERT_TRUE(tile);
        after.insert(tile->name());
        // The rule that must survive play: a tile is marked as available exactly when it has a
        // picture. A cleared cell has neither, and one without the other means the model and the
        // display disagree.
        const bool inPlay = tile->GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard;
        EXPECT_EQ(inPlay, static_cast<bool>(MainScreen::picture(*tile))) << tile->name();
    }
    EXPECT_EQ(after, names);
    // Without a single match the checks above could pass on an untouched board, so the score
    // proves that tiles were really removed.
    EXPECT_GT(screen.controller().Score, 0) << "some presses made pairs";
}

}  // namespace
