// The level countdown: the fall in game time, the hold flag, and the time-out sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/MusicBase.h"
#include "game/board_fixture.h"

namespace {

using board_test::MainScreen;
using board_test::Options;
using board_test::RecordingAds;

// A power-of-two frame step keeps the countdown exact.
constexpr double kStep = 1.0 / 16.0;

// Gives the cases that check exact times a frame of 1/16 s, which floats hold without rounding, so
// 16 frames take off exactly 1 s. The other options keep their defaults.
Options AtLevel(int level = 1) {
    return Options{.level = level, .frameStep = kStep};
}

std::size_t Count(const std::vector<std::string>& v, const std::string& item) {
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), item));
}

TEST(TimerCountdown, FallsByTheFrameTimeAndTheBarShowsTheFraction) {
    MainScreen screen(AtLevel(5));  // 200 s
    Timer& timer = screen.timer();
    ASSERT_TRUE(timer.slider);
    screen.world.RunFrames(15);  // 16 frames so far: one second
    // 16 frames of 1/16 s take 1 s off the 200.
    EXPECT_FLOAT_EQ(timer.timeLeft, 199.0f);
    // timeleft1 keeps the full length of the level while timeLeft falls; it is the divisor of the
    // bar's fraction.
    EXPECT_FLOAT_EQ(timer.timeleft1, 200.0f);
    EXPECT_FLOAT_EQ(timer.slider->value(), 199.0f / 200.0f);
}

TEST(TimerCountdown, FollowsTheGameClocksSpeed) {
    MainScreen screen(AtLevel(5));
    Timer& timer = screen.timer();
    // Read after the screen is up, so the frames already run drop out of the differences below.
    const float before = timer.timeLeft;
    screen.world.time().timeScale = 0.5f;
    // 16 frames of 1/16 s at half speed are 0.5 s of game time.
    screen.world.RunFrames(16);
    EXPECT_FLOAT_EQ(timer.timeLeft, before - 0.5f);
    screen.world.time().timeScale = 0;
    // At scale 0 the frames still run but add no game time, so the value must not move.
    screen.world.RunFrames(16);
    EXPECT_FLOAT_EQ(timer.timeLeft, before - 0.5f);
}

TEST(TimerCountdown, AHeldCountdownAndBarStayAndThenGoOnFromTheSameValue) {
    MainScreen screen(AtLevel(26));
    Timer& timer = screen.timer();
    screen.world.RunFrames(31);
    const float held = timer.timeLeft;
    const float bar = timer.slider->value();

    timer.IsTimerStop = true;
    // 100 frames are 6.25 s, far more than rounding could hide if the hold leaked.
    screen.world.RunFrames(100);
    EXPECT_FLOAT_EQ(timer.timeLeft, held);
    EXPECT_FLOAT_EQ(timer.slider->value(), bar);

    timer.IsTimerStop = false;
    screen.world.RunFrames(8);
    // 8 frames take 0.5 s. Had the held time been charged on release, the value would be 6.25 s
    // lower still.
    EXPECT_FLOAT_EQ(timer.timeLeft, held - 0.5f);
    EXPECT_LT(timer.slider->value(), bar);
}

TEST(TimerCountdown, EveryStartOfTheScreenStartsAFreshCountdown) {
    MainScreen screen(AtLevel(3));
    Timer* first = &screen.timer();
    EXPECT_TRUE(first->Once);
    EXPECT_FALSE(first->IsTimerStop);
    // Spends two seconds first, so a countdown carried over the reload would show up as about 58
    // instead of 60.
    screen.world.RunFor(2);
    screen.world.LoadScene("main");
    // One step both starts the new scene's timer and takes the first frame off it: 60 - 0.0625 =
    // 59.9375. From here on the timer is read through Timer::Inst, since the first pointer belongs
    // to the old scene.
    screen.world.Step();
    ASSERT_NE(Timer::Inst, nullptr);
    EXPECT_TRUE(Timer::Inst->Once);
    EXPECT_FLOAT_EQ(Timer::Inst->timeleft1, 60);
    EXPECT_FLOAT_EQ(Timer::Inst->timeLeft, 60 - kStep);
}

class TimeOut : public ::testing::Test {
  protected:
    // No ad manager unless a case makes one.
    TimeOut() : screen(Options{.frameStep = kStep, .recordAds = false}) {
        // Past the start-up fade-outs of the six panels.
        screen.world.RunFor(1);
        // A known score for the texts that the time-out writes.
        screen.controller().Score = 9;
        // Called for its effect, with the result dropped: the cases expect the list of sounds to
        // start empty from here.
        screen.Sounds();
    }

    // Leaves this much time on the clock.
    void LeaveOnTheClock(float seconds) { screen.timer().timeLeft = seconds; }
    // Reads the panel's own active flag only; how far the fade has come is a matter of its
    // content's alpha.
    bool GameOverShown() const { return screen.controller().Game_Over_Panel->activeSelf(); }

    MainScreen screen;
};

TEST_F(TimeOut, HappensOnTheFirstFrameBelowZeroNotAtZero) {
    RecordingAds ads(screen.world);
    // Two frames of 0.0625 s land exactly on 0 and the third reaches -0.0625, so the test can tell
    // "below zero" from "at zero".
    LeaveOnTheClock(0.125f);
    screen.world.Step();
    screen.world.Step();
    EXPECT_FLOAT_EQ(screen.timer().timeLeft, 0.0f);
    EXPECT_TRUE(screen.timer().Once);
    EXPECT_TRUE(ads.calls.empty());
    EXPECT_TRUE(screen.Sounds().empty());

    screen.world.Step();
    EXPECT_FALSE(screen.timer().Once);
    // Only the banner call belongs to this frame; the interstitial follows a second later.
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner true false"}));
    EXPECT_EQ(screen.Sounds(), (std::vector<std::string>{"gameover"}));
}

TEST_F(TimeOut, RunsTheWholeSequenceExactlyOnce) {
    RecordingAds ads(screen.world);
    // Less than one frame, so the single step below crosses zero.
    LeaveOnTheClock(0.01f);
    screen.world.Step();
    const double timedOutAt = screen.world.time().time;

    ASSERT_NE(MusicBase::Instance, nullptr);
    EXPECT_FALSE(MusicBase::Instance->Music->enabled()) << "the music player is switched off";
    GamePlay& board = screen.board();
    EXPECT_EQ(board.Stage->text, "Stage\n1");
    EXPECT_EQ(board.Score->text, "Score\n9");
    EXPECT_EQ(board.Stage1->text, "Level1Complete");
    EXPECT_EQ(board.Score1->text, "9");
    EXPECT_FALSE(GameOverShown()) << "the fade-in shows the panel after its delay";

    // The interstitial request comes 1 s after the time-out, in the frame that reaches it.
    double requestedAt = -1;
    // Steps frame by frame, since one long run would not tell which frame made the request.
    while (screen.world.time().time < timedOutAt + 2) {
        screen.world.Step();
        if (requestedAt < 0 && Count(ads.What(), "interstitial true") > 0)
            requestedAt = screen.world.time().time;
    }
    // Still -1 if no request came within the two seconds.
    ASSERT_GE(requestedAt, 0);
    // The request must fall in a window one frame wide, from 1 s up to but not including 1.0625 s;
    // the 1e-9 allows for rounding in the summed clock.
    EXPECT_GE(requestedAt, timedOutAt + 1.0 - 1e-9);
    EXPECT_LT(requestedAt, timedOutAt + 1.0 + kStep);

    EXPECT_TRUE(GameOverShown());
    auto* content = screen.controller()
                        .Game_Over_Panel->transform()
                        .GetChild(0)
                        .gameObject()
                        .GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(content->alpha, 1.0f);

    // The countdown goes on below zero; nothing more happens.
    screen.world.RunFor(5);
    // About 0.01 - 0.0625 - 2 - 5 = -7.05.
    EXPECT_LT(screen.timer().timeLeft, -6.9f);
    // The bar stops at its lower end while the time itself goes on falling.
    EXPECT_FLOAT_EQ(screen.timer().slider->value(), 0.0f);
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner true false", "interstitial true"}));
    EXPECT_EQ(Count(screen.Sounds(), "gameover"), 1u);
    EXPECT_FALSE(screen.timer().IsTimerStop) << "the time-out does not hold the countdown";
}

// The hold flag stops the fall, not the check for time below zero.
TEST_F(TimeOut, AHeldCountdownAlreadyBelowZeroStillTimesOut) {
    LeaveOnTheClock(-0.5f);
    screen.timer().IsTimerStop = true;
    screen.world.Step();
    EXPECT_FALSE(screen.timer().Once);
    EXPECT_FLOAT_EQ(screen.timer().timeLeft, -0.5f);
    EXPECT_EQ(screen.Sounds(), (std::vector<std::string>{"gameover"}));
}

TEST_F(TimeOut, AHeldCountdownWithTimeLeftNeverTimesOut) {
    LeaveOnTheClock(0.5f);
    screen.timer().IsTimerStop = true;  // as a completed level leaves it
    // Twenty times the half second left, so a countdown that was not really held would have run
    // out.
    screen.world.RunFor(10);
    EXPECT_TRUE(screen.timer().Once);
    EXPECT_FALSE(GameOverShown());
}

TEST_F(TimeOut, WithoutAnAdManagerEverythingElseHappens) {
    ASSERT_EQ(Ads_Interface::Current(), nullptr);
    LeaveOnTheClock(0.01f);
    screen.world.Step();
    EXPECT_EQ(screen.Sounds(), (std::vector<std::string>{"gameover"}));
    // Long enough to pass the 1 s delay of the ad request, so nothing may still be pending under
    // that name.
    screen.world.RunFor(1.5);
    EXPECT_TRUE(GameOverShown());
    EXPECT_FALSE(screen.timer().IsInvoking("Wait_Ads"));
}

TEST(TimerAlone, WaitAdsAsksForAnInterstitialWhenThereIsAnAdManager) {
    engine::HeadlessBackend backend;
    engine::World world(backend, engine::WorldConfig::Quiet());
    Timer& timer = world.CreateObject("Timer").AddComponent<Timer>();
    // Nothing is asserted here: the call only has to return with no manager present.
    timer.Wait_Ads();  // no ad manager: skipped
    RecordingAds ads(world);
    EXPECT_TRUE(timer.CallByName("Wait_Ads"));
    // A single entry: the recorder did not exist yet at the first call.
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"interstitial true"}));
}

}  // namespace
