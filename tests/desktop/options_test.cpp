// The window's command line and the files it names: what cannot be taken is refused before the
// window opens, a screenshot is reported saved only when it was, and a font that is no regular
// file cannot hang the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/Desktop.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Scratch : testsupport::TempFolder {
    Scratch() : TempFolder("options") {
        // No look-up of the ad configuration's address.
        std::ofstream(path() / "offline.json")
            << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args = {"--data",     (path() / "data").string(),
                                         "--settings", (path() / "offline.json").string(),
                                         "--renderer", "software",
                                         "--mute",     "--no-vsync"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST(DesktopOptions, ValuesThatCannotBeTakenAreRefusedNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--after", "nan"}, "--after wants seconds"},
        {{"--after", "inf"}, "--after wants seconds"},
        {{"--after", "-0.5"}, "--after wants seconds"},
        {{"--screenshot", "/no/such/folder/shot.png"},
         "--screenshot: the folder /no/such/folder does not exist"},
        {{"--screenshot", "/etc/hostname/shot.png"}, "the folder /etc/hostname does not exist"},
        {{"--screenshot", "/tmp/"}, "--screenshot wants a file"},
    };
    for (const Case& c : cases) {
        const desktop::Parsed parsed = desktop::ParseOptions(c.args);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos)
            << c.args[1] << ": " << parsed.error;
    }
    const desktop::Parsed fine =
        desktop::ParseOptions({"--screenshot", "shot.png", "--after", "1.5"});
    EXPECT_EQ(fine.error, "");
    EXPECT_EQ(fine.options.screenshotAfter, 1.5);
}

// A full disk (here /dev/full) fails the screenshot: exit status 1, the reason on standard
// error, and no "saved"; a writable file gets a PNG and "saved".
TEST(DesktopOptions, AScreenshotIsReportedSavedOnlyWhenItWasWritten) {
    Scratch s;
    {
        std::ostringstream out, err;
        const int status = desktop::Main(s.Args({"--screenshot", "/dev/full"}), out, err,
                                         std::chrono::steady_clock::now());
        EXPECT_EQ(status, 1) << out.str() << err.str();
        EXPECT_EQ(out.str().find("saved"), std::string::npos) << out.str();
    }
    const fs::path shot = s.path() / "shot.png";
    std::ostringstream out, err;
    ASSERT_EQ(desktop::Main(s.Args({"--screenshot", shot.string()}), out, err,
                            std::chrono::steady_clock::now()),
              0)
        << err.str();
    EXPECT_NE(out.str().find("flitter: saved " + shot.string()), std::string::npos) << out.str();
    std::ifstream png(shot, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "\x89PNG");
}

// A FIFO named as the font (no writer will ever come): the window opens, paints and saves its
// screenshot, with the texts undrawn and one line naming the font.
TEST(DesktopOptions, AFontThatIsNoRegularFileCannotHangTheWindow) {
    Scratch s;
    const fs::path fifo = s.path() / "font.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(s.path() / "font.json") << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json",)"
                                          << R"("fontPath": ")" << fifo.string() << R"("})";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(60);
        std::vector<std::string> args = s.Args({"--screenshot", (s.path() / "shot.png").string()});
        args[3] = (s.path() / "font.json").string();  // the --settings value
        std::ostringstream out, err;
        const int status = desktop::Main(args, out, err, std::chrono::steady_clock::now());
        _exit(status == 0 && fs::exists(s.path() / "shot.png") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "hung or crashed" : "no screenshot");
}

}  // namespace
