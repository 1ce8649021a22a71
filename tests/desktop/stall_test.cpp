// A process stopped while the window's loop rests (SIGSTOP, a debugger) costs the game no time:
// the step after the stall is no longer than the rest asked for plus the usual cap.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/World.h"
#include "engine/backend/FrameTimer.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace {

// The longest rest the loop takes while nothing moves and nothing is due.
constexpr double kLongestRest = 0.25;

TEST(DesktopStall, AStoppedProcessCostsTheGameNoTime) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(report[0]);
        alarm(60);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::SdlOptions options;
        options.width = 320;
        options.height = 240;
        options.hidden = true;
        options.vsync = false;
        options.audio = false;
        options.openUrls = false;
        double longest = 0, gameTime = 0;
        {
            engine::SdlBackend backend(options);
            engine::World world(backend, engine::WorldConfig::Quiet());
            backend.Frame(world);  // the first paint: the loop rests idle from here on
            const char ready = 'r';
            if (write(report[1], &ready, 1) != 1) _exit(2);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (std::chrono::steady_clock::now() < end) {
                backend.Frame(world);
                longest = std::max(longest, double(world.time().deltaTime));
            }
            gameTime = world.time().time;
        }
        const double out[2] = {longest, gameTime};
        _exit(write(report[1], out, sizeof out) == sizeof out ? 0 : 2);
    }
    close(report[1]);
    char ready = 0;
    ASSERT_EQ(read(report[0], &ready, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(child, SIGCONT);
    double got[2] = {};
    const ssize_t n = read(report[0], got, sizeof got);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(n, ssize_t(sizeof got));
    // The stall spans a rest: the step after it is at most that rest plus the cap.
    EXPECT_LE(got[0], kLongestRest + engine::FrameTimer::kMaxStepSeconds + 1e-6);
    EXPECT_GT(got[1], 0.0);
}

}  // namespace
