// Every panel button pressed on the real game screen: what it asks of the ad manager, what it
// does to the music, the click, the level timer and the game speed, and which popup it fades.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "panels_fixture.h"

namespace {

using panels_test::kFrame;
using panels_test::PanelScreen;

// In these enums Untouched is a check of its own: the press must leave the state as the test set
// it beforehand.
enum class Music { Off, On, Untouched };
enum class Hold { Held, Released, Untouched };
enum class Fade { In, Out, None };

// One row of expectations for one button on one popup. The same rows drive the parameterised test
// and the loops further down, so a change to a row affects all of them.
struct HandlerCase {
    const char* button;
    const char* popup;  // the popup the button sits on; empty: the screen's own column
    std::vector<std::string> adCalls;  // made by the press itself, in order
    Music music;
    Hold hold;
    // True means the action sets the time scale to 1; false means it leaves the scale it finds.
    bool normalSpeed;
    Fade fade;
    // Empty when nothing fades. An empty name matches no entry of kPanels, so every popup is then
    // expected to stay as it was.
    const char* fadedPanel;
};

// GoogleTest finds this overload by the type's namespace and prints the button's name in failure
// messages instead of the raw bytes.
void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.button;
}

// The table is built on the first call and then shared, so the returned reference stays valid for
// the whole run.
const std::vector<HandlerCase>& Cases() {
    static const std::vector<HandlerCase> cases{
        {"Pause_Btn",
         "",
         {"banner true false"},
         Music::Off,
         Hold::Held,
         false,
         Fade::In,
         "Pause_Panel"},
        {"Setting_Btn",
         "",
         {"banner true false"},
         Music::Off,
         Hold::Held,
         false,
         Fade::In,
         "Setting_Panel"},
        {"Quit_Btn",
         "Pause_Panel",
         {"banner true false", "interstitial true"},
         Music::Off,
         Hold::Held,
         false,
         Fade::In,
         "Exit_Panel"},
        {"Home_Btn",
         "Pause_Panel",
         {"banner true false"},
         Music::On,
         Hold::Released,
         true,
         Fade::None,
         ""},
        {"Home_Btn",
         "Level_Complete_Panel",
         {"banner true false"},
         Music::On,
         Hold::Released,
         true,
         Fade::None,
         ""},
        {"Retry_Btn",
         "Game_Over_Panel",
         {"banner false false"},
         Music::On,
         Hold::Untouched,
         false,
         Fade::None,
         ""},
        {"Next_Btn",
         "Level_Complete_Panel",
         {"banner false false"},
         Music::On,
         Hold::Untouched,
         false,
         Fade::None,
         ""},
        {"Resume_Btn",
         "Pause_Panel",
         {"banner false false"},
         Music::On,
         Hold::Released,
         true,
         Fade::Out,
         "Pause_Panel"},
        {"Setting_Panel_Close",
         "Setting_Panel",
         {"banner false false"},
         Music::On,
         Hold::Released,
         false,
         Fade::Out,
         "Setting_Panel"},
        {"Watch_Ads_Hint_Close",
         "WatchAdsForHint_Panel",
         {"banner false false"},
         Music::On,
         Hold::Released,
         true,
         Fade::Out,
         "WatchAdsForHint_Panel"},
        {"Watch_Ads_Reset_Close",
         "WatchAdsForReset_Panel",
         {"banner false false"},
         Music::On,
         Hold::Released,
         true,
         Fade::Out,
         "WatchAdsForReset_Panel"},
        // No rewarded ad armed: the accept buttons mark an ad as showing and only close.
        {"Watch_Ads_Hint",
         "WatchAdsForHint_Panel",
         {"banner false false", "isAdShowing true"},
         Music::On,
         Hold::Released,
         true,
         Fade::Out,
         "WatchAdsForHint_Panel"},
        {"Watch_Ads_Reset",
         "WatchAdsForReset_Panel",
         {"banner false false", "isAdShowing true"},
         Music::On,
         Hold::Released,
         true,
         Fade::Out,
         "WatchAdsForReset_Panel"},
        {"Music_On_Off_Btn",
         "Setting_Panel",
         {},
         Music::Untouched,
         Hold::Untouched,
         false,
         Fade::None,
         ""},
        {"Sound_On_Off_Btn",
         "Setting_Panel",
         {},
         Music::Untouched,
         Hold::Untouched,
         false,
         Fade::None,
         ""},
    };
    return cases;
}

// Every popup is watched, not only the one a row names, so a press that shows or hides another one
// fails too.
constexpr std::array<const char*, 7> kPanels{
    "Pause_Panel",     "Setting_Panel",         "Level_Complete_Panel",
    "Game_Over_Panel", "WatchAdsForHint_Panel", "WatchAdsForReset_Panel",
    "Exit_Panel"};

class PanelHandlers : public ::testing::TestWithParam<HandlerCase> {};

// Sets up a known state, watches that nothing happens during the bounce, checks the immediate
// effects, and then checks the popups once the fades are over.
TEST_P(PanelHandlers, PressMakesItsEffects) {
    const HandlerCase& c = GetParam();
    PanelScreen screen;
    if (*c.popup) screen.Show(c.popup);

    // Start every effect from the state opposite to the one the button should leave.
    screen.timer().IsTimerStop = c.hold != Hold::Held;
    // The music starts on only for rows that turn it off. For On and Untouched it starts off,
    // which is why Untouched expects it off below.
    MusicBase::Instance->BackGround_Music_On_Off(c.music == Music::Off);
    screen.world.time().timeScale = 0.5f;
    // Taken after the row's own popup is shown, so that popup counts as shown before the press.
    std::array<bool, kPanels.size()> before{};
    for (std::size_t i = 0; i < kPanels.size(); ++i) before[i] = screen.Shown(kPanels[i]);

    // The button bounces first: nothing happens until its action runs, about 0.12 s after
    // the press.
    engine::GameObject& button = screen.button(c.popup, c.button);
    auto* bounce = button.GetComponent<Itween_Manager>();
    ASSERT_NE(bounce, nullptr);
    // With IsResume set, the press itself would restore normal speed, and the time scale check
    // could no longer tell what the action did.
    ASSERT_FALSE(bounce->IsResume);
    const double pressed = screen.now();
    screen.Press(button, c.button);
    // Each frame is checked before the step that follows it. The step that ends the bounce leaves
    // the loop unchecked, so the action's calls and click are still there to be read below. The
    // limit of one second ends the loop if the bounce never finishes.
    while (screen.world.RunningSequences(*bounce) > 0 && screen.now() < pressed + 1) {
        ASSERT_TRUE(screen.ads->What().empty()) << screen.now() - pressed;
        ASSERT_TRUE(screen.Sounds().empty()) << screen.now() - pressed;
        screen.world.Step();
    }
    const double acted = screen.now() - pressed;
    EXPECT_GE(acted, 0.12 - 1e-6);
    // A frame moves game time by half of kFrame here, so the upper bound allows two such frames
    // past 0.12 s.
    EXPECT_LE(acted, 0.12 + 2 * kFrame * 0.5 + 1e-6);  // frames of game time at half speed

    EXPECT_EQ(screen.ads->What(), c.adCalls);
    EXPECT_EQ(screen.Sounds(), std::vector<std::string>{"Btnclick"});
    switch (c.music) {
        case Music::Off:
            EXPECT_FALSE(screen.MusicOn());
            break;
        case Music::On:
            EXPECT_TRUE(screen.MusicOn());
            break;
        case Music::Untouched:
            // Off is the state set before the press, so this fails if the button turns the music
            // on.
            EXPECT_FALSE(screen.MusicOn());
            break;
    }
    switch (c.hold) {
        case Hold::Held:
            EXPECT_TRUE(screen.timer().IsTimerStop);
            break;
        case Hold::Released:
            EXPECT_FALSE(screen.timer().IsTimerStop);
            break;
        case Hold::Untouched:
            // The timer was stopped before the press and has to be stopped still.
            EXPECT_TRUE(screen.timer().IsTimerStop);
            break;
    }
    EXPECT_FLOAT_EQ(screen.world.time().timeScale, c.normalSpeed ? 1.0f : 0.5f);

    // The fades are done after 0.8 s; the scene changes and the delayed ad request come later.
    screen.world.time().timeScale = 1;
    screen.world.RunFor(0.8);
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        const std::string name = kPanels[i];
        bool expected = before[i];
        // Only the faded popup departs from its earlier state. For Quit_Btn, Exit_Panel goes from
        // hidden to shown, while Pause_Panel beneath it is expected to stay shown.
        if (name == c.fadedPanel) expected = c.fade == Fade::In;
        EXPECT_EQ(screen.Shown(name), expected) << name;
        if (name == c.fadedPanel && c.fade == Fade::Out) {
            // Shown is already false when the popup is merely transparent, so a finished fade-out
            // is also checked for being inactive.
            EXPECT_FALSE(screen.panel(name).activeSelf()) << name;
        }
    }
    EXPECT_EQ(screen.ads->What(), c.adCalls) << "no further ad call within 0.8 s";
    // No rewarded ad is armed in these rows, so even the accept buttons must leave both reward
    // flags down.
    EXPECT_FALSE(screen.board().isHint_reward);
    EXPECT_FALSE(screen.board().isResetreward);
}

INSTANTIATE_TEST_SUITE_P(AllButtons, PanelHandlers, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) {
                             std::string name = info.param.button;
                             // Home_Btn has two rows and test names must be unique, so the popup
                             // is added: Home_Btn_on_Pause_Panel and
                             // Home_Btn_on_Level_Complete_Panel.
                             if (*info.param.popup) name += std::string("_on_") + info.param.popup;
                             return name;
                         });

// With IsResume set, every panel button restores normal speed at the press, before its action.
TEST(PanelHandlersResume, EveryButtonWithIsResumeRestoresNormalSpeedAtThePress) {
    for (const HandlerCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.button) + " on " + c.popup);
        // A new screen for each row keeps the speed, popups and flags of one press out of the
        // next.
        PanelScreen screen;
        if (*c.popup) screen.Show(c.popup);
        engine::GameObject& button = screen.button(c.popup, c.button);
        button.GetComponent<Itween_Manager>()->IsResume = true;
        screen.world.time().timeScale = 0.5f;
        screen.Press(button, c.button);
        // No frame has run since the press, so the bounce is still going and the action cannot be
        // what restored the speed. The empty ad list confirms that.
        EXPECT_EQ(screen.world.time().timeScale, 1.0f);
        EXPECT_TRUE(screen.ads->What().empty());
    }
}

// The handlers whose row says "set IsResume" set it on the one bouncing button that came
// alive last (a button of the popup that showed last); no other button changes.
TEST(PanelHandlersResume, SetIsResumeReachesTheButtonThatCameAliveLastOnly) {
    // Resume_Btn and Home_Btn also restore normal speed but are not in this set: restoring the
    // speed and setting IsResume are separate effects.
    const std::set<std::string> setsIt{"Setting_Panel_Close", "Watch_Ads_Hint_Close",
                                       "Watch_Ads_Reset_Close", "Watch_Ads_Hint",
                                       "Watch_Ads_Reset"};
    for (const HandlerCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.button) + " on " + c.popup);
        PanelScreen screen;
        if (*c.popup) screen.Show(c.popup);
        // Read after the popup is shown, because its buttons coming alive is what moves this
        // pointer. For a row with a popup it must therefore name a button in that popup's content.
        Itween_Manager* last = Itween_Manager::instance;
        ASSERT_NE(last, nullptr);
        if (*c.popup) {
            EXPECT_NE(
                screen.panel(c.popup).transform().Find("Content/" + last->gameObject().name()),
                nullptr)
                << last->gameObject().name();
        }
        screen.Tap(c.popup, c.button);
        // The action itself must not move the pointer, or the flag checked next would be read from
        // the wrong button.
        EXPECT_EQ(Itween_Manager::instance, last);
        EXPECT_EQ(last->IsResume, setsIt.count(c.button) == 1);
        for (const char* other : {"Pause_Btn", "Setting_Btn"}) {
            // In rows without a popup the last button alive may be one of these two, and it has
            // been checked already.
            if (&screen.button("", other) == &last->gameObject()) continue;
            EXPECT_FALSE(screen.button("", other).GetComponent<Itween_Manager>()->IsResume);
        }
    }
}

// Without an ad manager every handler still does the rest of its steps.
TEST(PanelHandlersWithoutAds, EveryButtonWorksWithoutTheAdManager) {
    for (const HandlerCase& c : Cases()) {
        SCOPED_TRACE(c.button);
        PanelScreen screen({.recordAds = false});
        // Makes sure the handlers really run without an ad manager; otherwise this test would only
        // repeat the one with the recorder.
        ASSERT_EQ(Ads_Interface::Current(), nullptr);
        if (*c.popup) screen.Show(c.popup);
        screen.timer().IsTimerStop = c.hold != Hold::Held;
        screen.Tap(c.popup, c.button);
        EXPECT_EQ(screen.Sounds(), std::vector<std::string>{"Btnclick"});
        // The timer starts opposite to the expected state, as in the main test; rows that leave it
        // alone have nothing to compare here.
        if (c.hold != Hold::Untouched) {
            EXPECT_EQ(screen.timer().IsTimerStop, c.hold == Hold::Held);
        }
        screen.world.RunFor(0.8);
        if (c.fade != Fade::None) {
            // Covers both directions: a fade-in must end shown and a fade-out must not, even with
            // no ad manager to answer.
            EXPECT_EQ(screen.Shown(c.fadedPanel), c.fade == Fade::In);
        }
    }
}

}  // namespace
