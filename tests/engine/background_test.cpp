// The two causes of a paused app differ: under another activity of the app's own (a full-screen
// ad) the outside services' answers and their own time run on; in the background nothing of the
// app runs, those answers included, and they keep the time they had left for the return.
#include <gtest/gtest.h>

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

}  // namespace
