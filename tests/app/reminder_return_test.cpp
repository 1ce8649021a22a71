// The reminder in the whole app, on the headless platform the driver runs: its wake-up waits on
// the platform's time, which stands still while the app is away, so the return looks at the
// device clock at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "services/WallClock.h"
#include "support/TempFolder.h"

namespace {

using std::chrono::hours;
using std::chrono::minutes;

constexpr auto kNow = services::WallClock::time_point(hours(500000));  // in 2027

TEST(ReminderReturn, WhatFellDueWhileAwayShowsAtTheReturn) {
    struct Case {
        const char* name;
        bool away;                                // sent to the background while the clock runs
        std::chrono::system_clock::duration ran;  // how far the device clock ran meanwhile
        bool shownAtOnce;                         // in the frame of the return, or the jump's
        bool shownInAMinute;
    };
    const Case cases[] = {
        {"away past its time", true, hours(2), true, true},
        {"away, back before its time", true, minutes(30), false, false},
        {"in front, the clock set ahead", false, hours(2), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempFolder folder("reminder-return");
        engine::HeadlessBackend backend(0.1);
        backend.SetReachability(engine::Reachability::NotReachable);  // no ad configuration
        auto clock = std::make_shared<services::SettableWallClock>(kNow);
        app::SandboxOptions sandbox;
        sandbox.wallClock = clock;
        auto services = std::make_shared<app::SandboxServices>(sandbox);
        app::GameAppOptions options;
        options.dataFolder = folder.path();
        options.echoLog = false;
        options.audioSamples = false;
        options.services = services;
        app::GameApp game(backend, options);
        game.Start();
        engine::World& world = game.world();
        world.RunFor(30);  // the home screen schedules it 24 s after its start
        const services::SandboxLocalNotifications& reminders = services->notifications();
        ASSERT_EQ(reminders.pending().size(), 1u);
        ASSERT_EQ(reminders.pending()[0].notification.fireTime, kNow + hours(1));

        if (c.away) {
            backend.Pause();
            world.RunFrames(20);
            ASSERT_TRUE(world.application().inBackground);
            clock->Advance(c.ran);
            world.RunFrames(20);
            EXPECT_EQ(reminders.pending().size(), 1u) << "shown while away";
            backend.Resume();
        } else {
            clock->Advance(c.ran);
        }
        world.Step();
        EXPECT_EQ(reminders.displayed().size(), c.shownAtOnce ? 1u : 0u);
        world.RunFrames(610);  // 61 s of the platform's time in front
        EXPECT_EQ(reminders.displayed().size(), c.shownInAMinute ? 1u : 0u);
        EXPECT_EQ(reminders.pending().size(), c.shownInAMinute ? 0u : 1u);
    }
}

}  // namespace
