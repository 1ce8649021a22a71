// The two causes of a paused app differ: under another activity of the app's own (a full-screen
// ad) the outside services' answers and their own time run on; in the background nothing of the
// app runs, those answers included, and they keep the time they had left for the return.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Scheduler.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

TEST(Background, PlatformTimeAnswersRunUnderAnAdAndWaitInTheBackground) {
    const int ad = 0;
    struct Case {
        const char* name;
        bool underAd;
        bool sentAway;
        double answeredAt;  // unscaled seconds; 1 s answer, asked at 0, away from 0.5 to 3.5
    };
    const Case cases[] = {
        {"in front", false, false, 1.0},
        {"under an ad", true, false, 1.0},
        {"in the background", false, true, 4.0},
        {"in the background under an ad", true, true, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBackend backend{0.1};
        World world{backend, WorldConfig::Quiet()};
        if (c.underAd) world.PauseApp(&ad);
        double answeredAt = -1;
        world.scheduler().Post(
            1.0, [&] { answeredAt = world.time().unscaledTime; }, TimeBase::Platform);
        world.RunFrames(5);
        if (c.sentAway) backend.Pause();
        world.RunFrames(30);
        EXPECT_EQ(world.application().inBackground, c.sentAway);
        if (c.sentAway) {
            EXPECT_EQ(answeredAt, -1) << "answered in the background";
            EXPECT_EQ(world.SecondsUntilDue(), std::nullopt) << "a resting loop would wake";
            backend.Resume();
        }
        world.RunFrames(30);
        EXPECT_NEAR(answeredAt, c.answeredAt, 0.15);
        EXPECT_EQ(world.application().timesSentAway, c.sentAway ? 1u : 0u);
    }
}

// A service hears each return from the background, in the frame of the return, before the
// answers due then; an ad's own end is no return, nor is a resume the platform never paused.
TEST(Background, AReturnFromTheBackgroundIsHeardUntilItsListenerGoes) {
    const int ad = 0;
    HeadlessBackend backend{0.1};
    World world{backend, WorldConfig::Quiet()};
    auto listener = std::make_shared<int>(0);
    std::vector<std::string> heard;
    world.OnReturnFromBackground(listener, [&] { heard.push_back("return"); });
    world.PauseApp(&ad);
    world.RunFrames(3);
    world.ResumeApp(&ad);
    backend.Resume();
    world.RunFrames(3);
    EXPECT_TRUE(heard.empty());
    backend.Pause();
    world.Step();
    world.scheduler().Post(
        0, [&] { heard.push_back("answer"); }, TimeBase::Platform);
    world.RunFrames(10);
    EXPECT_TRUE(heard.empty());
    backend.Resume();
    world.Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"return", "answer"}));
    world.RunFrames(5);
    EXPECT_EQ(heard.size(), 2u);
    listener.reset();
    backend.Pause();
    world.Step();
    backend.Resume();
    world.Step();
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
