// Every panel button pressed on the real game screen: what it asks of the ad manager, what it
// does to the music, the click, the level timer and the game speed, and which popup it fades.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "panels_fixture.h"

namespace {

using panels_test::PanelScreen;

enum class Music { Off, On, Untouched };
enum class Hold { Held, Released, Untouched };
enum class Fade { In, Out, None };

struct HandlerCase {
    const char* button;
    const char* popup;  // the popup the button sits on; empty: the screen's own column
    std::vector<std::string> adCalls;  // made by the press itself, in order
    Music music;
    Hold hold;
    bool normalSpeed;
    Fade fade;
    const char* fadedPanel;
};

void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.button;
}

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

constexpr std::array<const char*, 7> kPanels{
    "Pause_Panel",     "Setting_Panel",         "Level_Complete_Panel",
    "Game_Over_Panel", "WatchAdsForHint_Panel", "WatchAdsForReset_Panel",
    "Exit_Panel"};

class PanelHandlers : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(PanelHandlers, PressMakesItsEffects) {
    const HandlerCase& c = GetParam();
    PanelScreen screen;
    if (*c.popup) screen.Show(c.popup);

    // Start every effect from the state opposite to the one the button should leave.
    screen.timer().IsTimerStop = c.hold != Hold::Held;
    MusicBase::Instance->BackGround_Music_On_Off(c.music == Music::Off);
    screen.world.time().timeScale = 0.5f;
    std::array<bool, kPanels.size()> before{};
    for (std::size_t i = 0; i < kPanels.size(); ++i) before[i] = screen.Shown(kPanels[i]);

    screen.Tap(c.popup, c.button);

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
        if (name == c.fadedPanel) expected = c.fade == Fade::In;
        EXPECT_EQ(screen.Shown(name), expected) << name;
        if (name == c.fadedPanel && c.fade == Fade::Out) {
            EXPECT_FALSE(screen.panel(name).activeSelf()) << name;
        }
    }
    EXPECT_EQ(screen.ads->What(), c.adCalls) << "no further ad call within 0.8 s";
    EXPECT_FALSE(screen.board().isHint_reward);
    EXPECT_FALSE(screen.board().isResetreward);
}

INSTANTIATE_TEST_SUITE_P(AllButtons, PanelHandlers, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) {
                             std::string name = info.param.button;
                             if (*info.param.popup) name += std::string("_on_") + info.param.popup;
                             return name;
                         });

// Without an ad manager every handler still does the rest of its steps.
TEST(PanelHandlersWithoutAds, EveryButtonWorksWithoutTheAdManager) {
    for (const HandlerCase& c : Cases()) {
        SCOPED_TRACE(c.button);
        PanelScreen screen({.recordAds = false});
        ASSERT_EQ(Ads_Interface::Current(), nullptr);
        if (*c.popup) screen.Show(c.popup);
        screen.timer().IsTimerStop = c.hold != Hold::Held;
        screen.Tap(c.popup, c.button);
        EXPECT_EQ(screen.Sounds(), std::vector<std::string>{"Btnclick"});
        if (c.hold != Hold::Untouched) {
            EXPECT_EQ(screen.timer().IsTimerStop, c.hold == Hold::Held);
        }
        screen.world.RunFor(0.8);
        if (c.fade != Fade::None) {
            EXPECT_EQ(screen.Shown(c.fadedPanel), c.fade == Fade::In);
        }
    }
}

}  // namespace
