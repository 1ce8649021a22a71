// The panel buttons over time: pausing and resuming the countdown, leaving the level for the
// home screen or a new game screen, quitting, the watch-an-ad offers and the settings switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels_fixture.h"

namespace {

using panels_test::kFrame;
using panels_test::kHomeMarker;
using panels_test::Options;
using panels_test::PanelScreen;
using Strings = std::vector<std::string>;

// A delayed step runs on the first frame at or after its due time, counted from the moment
// the button's action ran (the end of its bounce).
void ExpectAfter(double at, double actedAt, double delay, const char* what) {
    // The 1e-6 on both sides absorbs rounding in summed frame times. With actedAt 2.0 and delay
    // 1.5, a step passes from 3.5 up to one frame later; anything earlier or later fails.
    EXPECT_GE(at, actedAt + delay - 1e-6) << what;
    EXPECT_LE(at, actedAt + delay + kFrame + 1e-6) << what;
}

// Reads the countdown before, during and after the pause, with waits long enough that a timer
// still running would show a clear difference.
TEST(PanelFlow, PauseHoldsTheCountdownAndResumeLetsItContinueFromTheSameValue) {
    PanelScreen screen;
    screen.world.RunFor(2.0);
    ASSERT_TRUE(screen.MusicOn());
    const float running = screen.timer().timeLeft;
    // Proves that the countdown is moving before the pause. Without this, a timer that never ran
    // would pass the check that it holds its value.
    ASSERT_LT(running, screen.timer().timeleft1);

    // An empty popup name makes Tap look for the button on the screen itself. Tap returns once the
    // bounce is over, so the value read next is the one the timer was held at.
    screen.Tap("", "Pause_Btn");
    const float paused = screen.timer().timeLeft;
    EXPECT_FALSE(screen.MusicOn());
    screen.world.RunFor(3.0);
    EXPECT_TRUE(screen.Shown("Pause_Panel"));
    EXPECT_FLOAT_EQ(screen.timer().timeLeft, paused);
    // The slider shows the remaining fraction of the full time, so it has to stand still together
    // with timeLeft.
    EXPECT_FLOAT_EQ(screen.timer().slider->value(), paused / screen.timer().timeleft1);
    EXPECT_EQ(screen.ads->What(), Strings{"banner true false"});

    screen.Tap("Pause_Panel", "Resume_Btn");
    EXPECT_TRUE(screen.MusicOn());
    EXPECT_TRUE(MusicBase::Instance->Music->isPlaying());
    // One second is enough for the fade-out to end and also costs the countdown one second, hence
    // paused - 1 with two frames of slack.
    screen.world.RunFor(1.0);
    EXPECT_FALSE(screen.panel("Pause_Panel").activeSelf());
    EXPECT_NEAR(screen.timer().timeLeft, paused - 1.0f, 2 * kFrame);
    // The recorded calls add up from the start of the test, so the pause's banner call is still
    // first in the list.
    EXPECT_EQ(screen.ads->What(), (Strings{"banner true false", "banner false false"}));
}

// Checks both delayed steps against the moment the button's action ran, stopping between them at
// 1.2 s to look at the level that is still loaded.
TEST(PanelFlow, HomeAsksForAnInterstitialAtOneSecondAndLoadsHomeAtOneAndAHalf) {
    PanelScreen screen;
    screen.Tap("", "Pause_Btn");
    // Gives the pause popup time to fade in, because Tap presses a point on the screen and the
    // Home button must be what is hit there.
    screen.world.RunFor(1.0);
    ASSERT_TRUE(screen.timer().IsTimerStop);
    const float held = screen.timer().timeLeft;

    const double acted = screen.Tap("Pause_Panel", "Home_Btn");
    // The countdown runs again while the home screen is on its way.
    screen.world.RunFor(1.2);
    // At 1.2 s the scene change due at 1.5 s has not happened, so the level's timer must still
    // exist and have lost those 1.2 s since the press.
    ASSERT_NE(Timer::Inst, nullptr);
    EXPECT_NEAR(screen.timer().timeLeft, held - 1.2f, 2 * kFrame);
    EXPECT_EQ(screen.world.Find(kHomeMarker), nullptr);

    const double loaded =
        screen.StepUntil([&] { return screen.world.Find(kHomeMarker) != nullptr; });
    // StepUntil gives back only a time, not whether the condition was met, so the marker is looked
    // up again before that time is judged.
    ASSERT_NE(screen.world.Find(kHomeMarker), nullptr);
    ExpectAfter(loaded, acted, 1.5, "home scene");
    EXPECT_EQ(GameController::instance, nullptr);

    const auto interstitials = screen.ads->Times("interstitial true");
    ASSERT_EQ(interstitials.size(), 1u);
    ExpectAfter(interstitials[0], acted, 1.0, "interstitial");
    // The first banner call comes from the pause button and the second from the home button; the
    // interstitial follows a second later.
    EXPECT_EQ(screen.ads->What(),
              (Strings{"banner true false", "banner true false", "interstitial true"}));
}

// Uses level 7 rather than the default, so that a reload which lost the level would show in the
// stored value and in the full time.
TEST(PanelFlow, RetryReloadsTheGameScreenWithTheSameLevel) {
    Options options;
    options.level = 7;
    PanelScreen screen(options);
    screen.world.RunFor(3.0);
    screen.Show("Game_Over_Panel");
    // This reference turns false when the old controller is destroyed. GameController::instance
    // alone could not tell the old screen from the new one, since both have a controller.
    const auto oldController = screen.controller().refAs<GameController>();

    const double acted = screen.Tap("Game_Over_Panel", "Retry_Btn");
    const double loaded = screen.StepUntil([&] { return !oldController; });
    ASSERT_FALSE(oldController);
    ExpectAfter(loaded, acted, 1.5, "main scene");

    ASSERT_NE(GameController::instance, nullptr);
    EXPECT_EQ(screen.Stored(Prefs_Keys::Current_Level), 7);
    screen.world.Step();
    // A new board and a new countdown from the full time of level 7.
    EXPECT_FLOAT_EQ(screen.timer().timeleft1, 200.0f);
    // At most two frames may have been taken off the 200 s, which rules out a countdown carried
    // over from the 3 s already played.
    EXPECT_NEAR(screen.timer().timeLeft, 200.0f, 2 * kFrame);
    EXPECT_FALSE(screen.Shown("Game_Over_Panel"));

    const auto interstitials = screen.ads->Times("interstitial true");
    ASSERT_EQ(interstitials.size(), 1u);
    ExpectAfter(interstitials[0], acted, 1.0, "interstitial");
}

TEST(PanelFlow, NextLoadsTheGameScreenWithoutAnInterstitial) {
    PanelScreen screen;
    screen.world.prefs().SetInt(Prefs_Keys::Current_Level, 2);  // as a completed level 1 leaves it
    // The popup is put up directly instead of finishing a level, which is why the stored level is
    // set by hand above.
    screen.Show("Level_Complete_Panel");
    const auto oldController = screen.controller().refAs<GameController>();

    const double acted = screen.Tap("Level_Complete_Panel", "Next_Btn");
    const double loaded = screen.StepUntil([&] { return !oldController; });
    ASSERT_FALSE(oldController);
    ExpectAfter(loaded, acted, 1.5, "main scene");
    ASSERT_NE(GameController::instance, nullptr);
    screen.world.Step();
    EXPECT_EQ(screen.board().Level_Text->text, "Stage\n2");

    // Home and Retry ask for their interstitial 1.0 s after the action, so a request of that kind
    // would have appeared by now.
    screen.world.RunFor(2.0);
    // The new screen's start takes the banner down; nobody asks for an interstitial.
    EXPECT_TRUE(screen.ads->Times("interstitial true").empty());
    EXPECT_EQ(screen.ads->What(), (Strings{"banner false false", "banner false false"}));
}

TEST(PanelFlow, QuitAsksForAnInterstitialAtOnceAndFadesTheExitPanelIn) {
    PanelScreen screen;
    screen.Tap("", "Pause_Btn");
    screen.world.RunFor(1.0);
    // Drops the pause's own banner call, so that the list checked next begins with the quit
    // button.
    screen.ads->calls.clear();

    screen.Tap("Pause_Panel", "Quit_Btn");
    // Read as soon as the action has run, so both calls belong to the press itself, unlike the
    // home button's interstitial, which comes 1.0 s later.
    EXPECT_EQ(screen.ads->What(), (Strings{"banner true false", "interstitial true"}));
    EXPECT_FALSE(screen.panel("Exit_Panel").activeSelf());
    screen.world.RunFor(0.8);
    EXPECT_TRUE(screen.Shown("Exit_Panel"));
    // The pause already held the timer, and going on to the exit popup must not release it.
    EXPECT_TRUE(screen.timer().IsTimerStop);

    // Its No button is the way back to play.
    screen.Tap("Exit_Panel", "Exit_No_Btn");
    screen.world.RunFor(0.8);
    EXPECT_FALSE(screen.panel("Exit_Panel").activeSelf());
    EXPECT_FALSE(screen.timer().IsTimerStop);
}

// Follows a paid offer through two stages: the state right after the press, with the reward flag
// raised, and the state after the payout, with the flag down and the counter at 1.
TEST(PanelOffers, AcceptedHintOfferPaysOneHintThatIsNotUsedByItself) {
    Options options;
    // With no hint left, the hint button opens the offer instead of giving a hint.
    options.prefs["Hint"] = 0;
    PanelScreen screen(options);
    screen.ads->armed = true;

    // The hint button with no hint left opens the offer.
    screen.controller().OnClkHintBtn();
    screen.world.RunFor(0.8);
    ASSERT_TRUE(screen.Shown("WatchAdsForHint_Panel"));
    ASSERT_TRUE(screen.timer().IsTimerStop);
    screen.ads->calls.clear();
    screen.Sounds();

    screen.Tap("WatchAdsForHint_Panel", "Watch_Ads_Hint");
    EXPECT_EQ(screen.ads->What(), (Strings{"banner false false", "isAdShowing true", "reward"}));
    EXPECT_TRUE(screen.ads->adShowing);
    // Only the flag of the accepted offer goes up. It stays up until the payout, which raises the
    // matching counter and takes the flag down again.
    EXPECT_TRUE(screen.board().isHint_reward);
    EXPECT_FALSE(screen.board().isResetreward);
    EXPECT_FALSE(screen.timer().IsTimerStop);
    EXPECT_TRUE(screen.MusicOn());

    screen.world.RunFor(0.8);
    EXPECT_FALSE(screen.panel("WatchAdsForHint_Panel").activeSelf());
    EXPECT_EQ(screen.Stored(Prefs_Keys::Hint), 1);
    // The shuffle counter keeps its 3, so the payout reached the hint counter alone.
    EXPECT_EQ(screen.Stored(Prefs_Keys::Reset), 3);
    EXPECT_FALSE(screen.board().isHint_reward);
    // The refilled hint waits for the hint button.
    EXPECT_FALSE(screen.controller().HINT);
    EXPECT_FALSE(screen.controller().Hint1->activeSelf());
    EXPECT_EQ(screen.board().HintText->text, "1");
}

// The parameter tells whether an ad manager exists: true gives one with no rewarded ad armed,
// false gives none at all.
class PanelOffersUnarmed : public ::testing::TestWithParam<bool> {};

TEST_P(PanelOffersUnarmed, AcceptingCloseTheOfferAndGrantsNothing) {
    const bool adManager = GetParam();
    Options options;
    options.prefs["Hint"] = 0;
    options.prefs["Reset"] = 0;
    options.recordAds = adManager;
    PanelScreen screen(options);

    // Both offers run on the same screen one after the other, so the second also depends on the
    // first having closed properly and released the timer.
    for (const auto& [popup, accept] : {std::pair{"WatchAdsForHint_Panel", "Watch_Ads_Hint"},
                                        std::pair{"WatchAdsForReset_Panel", "Watch_Ads_Reset"}}) {
        SCOPED_TRACE(accept);
        // The popup name is a plain character pointer here; turning one side into a string
        // compares the text and not the addresses.
        if (popup == std::string("WatchAdsForHint_Panel"))
            screen.controller().OnClkHintBtn();
        else
            screen.board().SuffleCardButton();
        screen.world.RunFor(0.8);
        ASSERT_TRUE(screen.Shown(popup));
        ASSERT_FALSE(screen.MusicOn());

        screen.Tap(popup, accept);
        screen.world.RunFor(0.8);
        EXPECT_FALSE(screen.panel(popup).activeSelf());
        EXPECT_FALSE(screen.timer().IsTimerStop);
        EXPECT_TRUE(screen.MusicOn());
        EXPECT_FALSE(screen.board().isHint_reward);
        EXPECT_FALSE(screen.board().isResetreward);
    }
    // Leaves time for a late payout before the counters are read; both must still be 0.
    screen.world.RunFor(1.0);
    EXPECT_EQ(screen.Stored(Prefs_Keys::Hint), 0);
    EXPECT_EQ(screen.Stored(Prefs_Keys::Reset), 0);
    // Without an ad manager there is no recorder to ask, so this check is limited to the other
    // case.
    if (adManager) {
        EXPECT_TRUE(screen.ads->Times("reward").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAdManager, PanelOffersUnarmed, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("NoRewardedAdArmed")
                                               : std::string("NoAdManager");
                         });

// The flag of an unpaid offer outlives it. The first ad leaves Hint at 0 with its flag up; the
// second raises the shuffle flag too, and its single payout then brings both counters from 0 to 1
// and lowers both flags.
TEST(PanelOffers, UnpaidHintOfferThenPaidShuffleOfferRaisesBothCounters) {
    Options options;
    options.prefs["Hint"] = 0;
    options.prefs["Reset"] = 0;
    PanelScreen screen(options);

    screen.ads->armed = true;
    screen.ads->paysOut = false;  // watched, but closed before the reward
    screen.controller().OnClkHintBtn();
    screen.world.RunFor(0.8);
    screen.Tap("WatchAdsForHint_Panel", "Watch_Ads_Hint");
    screen.world.RunFor(1.0);
    EXPECT_EQ(screen.Stored(Prefs_Keys::Hint), 0);
    EXPECT_TRUE(screen.board().isHint_reward) << "the flag waits for a payout";

    screen.ads->armed = true;
    screen.ads->paysOut = true;
    screen.board().SuffleCardButton();
    screen.world.RunFor(0.8);
    ASSERT_TRUE(screen.Shown("WatchAdsForReset_Panel"));
    screen.Tap("WatchAdsForReset_Panel", "Watch_Ads_Reset");
    screen.world.RunFor(1.0);

    EXPECT_EQ(screen.Stored(Prefs_Keys::Hint), 1);
    EXPECT_EQ(screen.Stored(Prefs_Keys::Reset), 1);
    EXPECT_FALSE(screen.board().isHint_reward);
    EXPECT_FALSE(screen.board().isResetreward);
    // Counts requests, not payouts: the ad closed early is one of the two.
    EXPECT_EQ(screen.ads->Times("reward").size(), 2u);
}

// Takes the sounds recorded since the last call and leaves out looping ones. Taking them empties
// the record, so each call in a test sees only the newest clicks.
std::vector<engine::PlayedSound> OneShots(PanelScreen& screen) {
    std::vector<engine::PlayedSound> out;
    for (const auto& s : screen.backend.audio().Take())
        if (!s.looping) out.push_back(s);
    return out;
}

TEST(PanelSwitches, MusicSwitchTogglesTheStoredValueTheVolumeAndTheOffMark) {
    PanelScreen screen;
    screen.Tap("", "Setting_Btn");
    screen.world.RunFor(0.8);
    ASSERT_TRUE(screen.Shown("Setting_Panel"));
    engine::AudioSource& player = *MusicBase::Instance->Player();
    engine::GameObject& mark = *screen.controller().Music_Off;
    ASSERT_EQ(screen.Stored(Prefs_Keys::Music), 1);
    ASSERT_FALSE(mark.activeSelf());
    // Throws away the click of the settings button, so the next list holds only the switch's own
    // click.
    screen.Sounds();

    screen.Tap("Setting_Panel", "Music_On_Off_Btn");
    EXPECT_EQ(screen.Stored(Prefs_Keys::Music), 0);
    EXPECT_FLOAT_EQ(player.volume(), 0.0f);
    EXPECT_TRUE(mark.activeSelf());
    EXPECT_EQ(screen.Sounds(), Strings{"Btnclick"});
    screen.world.Step();
    EXPECT_TRUE(mark.activeSelf()) << "the board's per-frame refresh agrees";

    screen.Tap("Setting_Panel", "Music_On_Off_Btn");
    EXPECT_EQ(screen.Stored(Prefs_Keys::Music), 1);
    EXPECT_FLOAT_EQ(player.volume(), 1.0f);
    EXPECT_FALSE(mark.activeSelf());
    // The switch is the stored setting only; the pause switch of the music stays off under the
    // panel.
    EXPECT_FALSE(screen.MusicOn());
    EXPECT_EQ(screen.Stored(Prefs_Keys::Sound), 1);
}

// Each click is played at the volume from before the switch: switching off goes from 1 to 0 and
// clicks at 1, switching on goes from 0 to 1 and clicks at 0.
TEST(PanelSwitches, SoundSwitchClicksBeforeTheVolumeChanges) {
    PanelScreen screen;
    // Showing the popup directly makes no click, so the first list below holds exactly one sound.
    screen.Show("Setting_Panel");
    engine::AudioSource& player = *SoundBase::Instance->Player();
    engine::GameObject& mark = *screen.controller().Sound_Off;

    screen.Tap("Setting_Panel", "Sound_On_Off_Btn");
    EXPECT_EQ(screen.Stored(Prefs_Keys::Sound), 0);
    EXPECT_FLOAT_EQ(player.volume(), 0.0f);
    EXPECT_TRUE(mark.activeSelf());
    auto played = OneShots(screen);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "Btnclick");
    EXPECT_FLOAT_EQ(played[0].volume, 1.0f) << "the click of switching off is still heard";

    screen.Tap("Setting_Panel", "Sound_On_Off_Btn");
    EXPECT_EQ(screen.Stored(Prefs_Keys::Sound), 1);
    EXPECT_FLOAT_EQ(player.volume(), 1.0f);
    EXPECT_FALSE(mark.activeSelf());
    played = OneShots(screen);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0].volume, 0.0f) << "switching on clicks silently";
}

// A popup asked for while the screen's start still fades its popups out (its first ~0.63 s)
// stays up: the player is never left with a held timer and nothing to press.
class EarlyPopup : public ::testing::TestWithParam<double> {};

// Builds a plain GameScreen, because PanelScreen's constructor runs past the very fades this test
// has to interrupt.
TEST_P(EarlyPopup, TheHintOfferAskedForDuringTheStartFadesStaysUp) {
    game_test::Options options;
    options.prefs["Hint"] = 0;
    game_test::GameScreen screen(options);
    screen.world.RunFor(GetParam());
    screen.Press(*screen.world.Find("Hint_Btn"));
    ASSERT_TRUE(screen.timer().IsTimerStop);
    // Runs well past the end of the start fades, so a fade still aimed at this popup would have
    // hidden it by now.
    screen.world.RunFor(2.0);

    engine::GameObject* offer = screen.world.FindIncludingInactive("WatchAdsForHint_Panel");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_EQ(PanelScreen::content(*offer).alpha, 1.0f);
    EXPECT_TRUE(screen.timer().IsTimerStop);
    engine::Transform* close = offer->transform().Find("Content/Watch_Ads_Hint_Close");
    ASSERT_NE(close, nullptr);
    // Pressing the point on the screen, not calling the handler, also proves that nothing lies
    // over the close button and that the player has a way out.
    const engine::PressResult r = screen.world.PressAt(close->WorldRect().Center());
    EXPECT_TRUE(r.pressed);
    EXPECT_EQ(r.button, close->gameObject().GetComponent<engine::Button>());
    screen.world.RunFor(1.0);
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_FALSE(screen.timer().IsTimerStop);
}

// The values run from the first moment to just before the fades end at about 0.63 s.
INSTANTIATE_TEST_SUITE_P(SecondsIntoTheScreen, EarlyPopup,
                         ::testing::Values(0.0, 0.2, 0.35, 0.5, 0.6));

}  // namespace
