// The desktop program as a whole: its blocking loop runs until what the command line asked for
// is done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/desktop/Desktop.h"
#include "desktop_fixture.h"
#include "driver/driver_test_support.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace
