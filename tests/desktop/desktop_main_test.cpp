// The desktop program as a whole: its blocking loop runs until what the command line asked for
// is done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/desktop/Desktop.h"
#include "desktop_fixture.h"
#include "driver/driver_test_support.h"
#include "services/WallClock.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::DesktopTest;

TEST(DesktopMain, SavesTheScreenshotAskedForAfterItsDelayAndQuits) {
    setenv("SDL_VIDEODRIVER", desktop_test::VideoDriver().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const drivertest::TempFolder data("desktop-main");
    const fs::path shot = data / "shot.png";
    std::ostringstream out, err;
    const auto started = std::chrono::steady_clock::now();
    const int code = desktop::Main(
        {"--screenshot", shot.string(), "--after", "0.5", "--data", (data / "data").string(),
         "--settings", drivertest::OfflineSettings().string(), "--mute", "--no-vsync", "--timing",
         "--seed", "3"},
        out, err, started);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(out.str(), "flitter: saved " + shot.string() + "\n");
    EXPECT_GT(fs::file_size(shot), 1000u);
    EXPECT_GE(seconds, 0.5);
    EXPECT_NE(err.str().find("flitter: first frame "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("frames painted"), std::string::npos) << err.str();
}

// Reminders are due at a time of the device's clock, which in the window is the system's: game
// time stands still while the window is minimised or an ad covers it, and a reminder due
// meanwhile still comes at its time.
TEST_F(DesktopTest, TheDeviceClockIsTheSystemsNotTheGames) {
    Start("home");
    const auto started = std::chrono::steady_clock::now();
    Run(60);  // a minute of game time on the fixed step, without rests
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (real > 40) GTEST_SKIP() << "a minute of game time took " << real << " s here";
    const double ahead =
        std::chrono::duration<double>(session->sandbox().wallClock().Now() - services::SystemNow())
            .count();
    EXPECT_LT(std::abs(ahead), 2.0) << "the device clock is " << ahead << " s off the system's";
}

}  // namespace
