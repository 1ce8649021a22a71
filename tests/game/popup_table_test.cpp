// The game screen's popup table against the scene it describes, and the steps its handlers are
// made of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Game_Popups.h"
#include "Scripts/Timer.h"
#include "board_fixture.h"
#include "engine/Ui.h"

namespace {

using board_test::MainScreen;

// The bot and the driver press the buttons the table names: a row and its card must agree.
TEST(PopupTable, EveryRowIsAPopupOfTheSceneInTheTablesDrawOrderWithTheButtonsItNames) {
    MainScreen screen;
    GameController& g = screen.controller();
    // Starts below the first possible child index, so a first row sitting at index 0 still passes
    // the greater-than check.
    int lastIndex = -1;
    for (const Game_Popup& row : Game_Popups) {
        SCOPED_TRACE(std::string(row.name));
        // Each row holds a pointer to a GameController member, so the table itself owns no panel;
        // it is resolved here against this screen's controller.
        const engine::Ref<engine::GameObject>& panel = g.*row.panel;
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->name(), row.name);
        engine::Transform* canvas = panel->transform().parent();
        ASSERT_NE(canvas, nullptr);
        // Stays -1 if the panel is not found among the children, and that fails the check below
        // because lastIndex is never less than -1.
        int index = -1;
        for (int i = 0; i < static_cast<int>(canvas->childCount()); ++i)
            if (&canvas->GetChild(static_cast<std::size_t>(i)) == &panel->transform()) index = i;
        EXPECT_GT(index, lastIndex) << "a later row lies over an earlier one";
        lastIndex = index;

        // Comparing two booleans checks both directions: a Level_End row must have no back button,
        // and any other kind must name one. The accept check does the same for Offer.
        EXPECT_EQ(row.back.empty(), row.kind == Popup_Kind::Level_End);
        EXPECT_EQ(row.accept.empty(), row.kind != Popup_Kind::Offer);
        for (std::string_view button : {row.back, row.accept}) {
            if (button.empty()) continue;
            engine::Transform* t = panel->transform().Find("Content/" + std::string(button));
            ASSERT_NE(t, nullptr) << button;
            EXPECT_NE(t->gameObject().GetComponent<engine::Button>(), nullptr) << button;
        }
    }
}

TEST(PopupSteps, RunInTheOrderGivenWithTheHandlersOwnStepsInTheirPlace) {
    MainScreen screen;
    ASSERT_TRUE(screen.ads);
    GameController& g = screen.controller();
    screen.ads->calls.clear();
    // Any speed other than 1 would do: it lets the Normal_Speed step show its effect.
    screen.world.time().timeScale = 0.5f;
    std::vector<std::string> seen;
    // The returned step reads IsTimerStop when it runs, not when the list is built, so each entry
    // shows the timer state at its own place in the order.
    auto note = [&](const char* what) {
        return [&seen, &screen, what] {
            seen.push_back(std::string(what) + (screen.timer().IsTimerStop ? " held" : " running"));
        };
    };
    Popup_Steps(g, &g.Pause_Panel,
                {note("first"), Popup_Effect::Banner_Reload, Popup_Effect::Hold, note("then"),
                 Popup_Effect::Interstitial, Popup_Effect::Release, note("last"),
                 Popup_Effect::Normal_Speed, Popup_Effect::Fade_In});
    EXPECT_EQ(seen, (std::vector<std::string>{"first running", "then held", "last running"}));
    EXPECT_EQ(screen.ads->What(),
              (std::vector<std::string>{"banner true false", "interstitial true"}));
    EXPECT_FLOAT_EQ(screen.world.time().timeScale, 1.0f);
    screen.world.RunFor(1.0);
    EXPECT_TRUE(g.Pause_Panel->activeSelf());

    // Without a panel the fades are skipped and the other steps still run.
    screen.ads->calls.clear();
    // The pause panel is still active from the steps above, so finding it active a second later
    // shows that Fade_Out did not fall back to it.
    Popup_Steps(g, nullptr, {Popup_Effect::Fade_Out, Popup_Effect::Banner_Take_Down});
    screen.world.RunFor(1.0);
    EXPECT_TRUE(g.Pause_Panel->activeSelf());
    EXPECT_EQ(screen.ads->What(), std::vector<std::string>{"banner false false"});
}

}  // namespace
