// Service callbacks due in game time, delivered by the frame loop.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/DueQueue.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

struct Fixture : ::testing::Test {
    HeadlessBackend backend{0.1};
    World world{backend, WorldConfig::Quiet()};
    std::vector<std::string> ran;
    // The frames on which each callback ran.
    std::vector<std::uint64_t> frames;

    // The lambda copies the name and reads the frame count when it runs, so frames records
    // delivery and not posting.
    std::function<void()> Note(std::string name) {
        return [this, name] {
            ran.push_back(name);
            frames.push_back(world.time().frameCount);
        };
    }
};

TEST_F(Fixture, RunsOnTheFirstFrameAtItsDueTimeNeverInsideThePost) {
    world.due().Post(0.0, Note("now"));
    world.due().Post(0.25, Note("quarter"));
    world.due().Post(0.3, Note("third"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(world.due().Pending(), 3u);
    // Nothing has stepped yet, so game time is 0 and each delay equals its due time.
    EXPECT_DOUBLE_EQ(*world.due().NextDueAt(), 0.0);

    // A due time between frames rounds up: 0.25 is missed at 0.2 and runs at 0.3, on frame 3
    // beside "third". The fourth frame shows that nothing runs twice.
    world.RunFrames(4);  // game time 0.1, 0.2, 0.3, 0.4
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "quarter", "third"}));
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 3, 3}));
    EXPECT_EQ(world.due().Pending(), 0u);
    EXPECT_FALSE(world.due().NextDueAt());
}

TEST_F(Fixture, SameDueTimeKeepsPostingOrderAndAPostFromACallbackWaitsAFrame) {
    world.due().Post(0.1, [this] {
        ran.push_back("first");
        // Already due at 0.1 when posted, yet held to frame 2, so a callback that keeps posting
        // with no delay cannot trap the frame loop.
        world.due().Post(0.0, Note("posted by first"));
    });
    world.due().Post(0.1, Note("second"));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
    // "first" adds to ran only, so the last entry in frames belongs to the nested post.
    EXPECT_EQ(frames.back(), 2u);
}

TEST_F(Fixture, AnExpiredOwnerTakesItsCallbacksAlong) {
    // Only the lifetime of these pointers matters, not the ints.
    auto banner = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    world.due().Post(0.2, banner, Note("banner loaded"));
    world.due().Post(0.2, other, Note("interstitial loaded"));
    world.due().Post(0.3, Note("unowned"));
    EXPECT_EQ(world.due().Pending(), 3u);
    banner.reset();
    // The count drops before any frame runs, so the queue keeps no owner alive.
    EXPECT_EQ(world.due().Pending(), 2u);
    world.RunFrames(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"interstitial loaded", "unowned"}));
}

TEST_F(Fixture, ABadDelayRunsAtTheNextDelivery) {
    world.due().Post(-5.0, Note("negative"));
    // NaN compares false with every time, so a plain due-time test would never release it.
    world.due().Post(std::numeric_limits<double>::quiet_NaN(), Note("nan"));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"negative", "nan"}));
}

}  // namespace
