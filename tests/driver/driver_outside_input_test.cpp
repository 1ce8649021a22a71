// What comes from outside the program (bytes of commands, files named on the command line,
// signals) never ends a run badly, hangs it, or leaves the player's data open or behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/driver/Driver.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, removed at its end.
struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "flitter-outside-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct RunResult {
    int status;
    std::string out, err;
};

// The ad configuration address points at a closed local port: no run looks up a name.
fs::path OfflineSettings(const Scratch& s) {
    const fs::path file = s.path / "offline.json";
    if (!fs::exists(file))
        std::ofstream(file) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
    return file;
}

RunResult Main(std::vector<std::string> args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = driver::Main(args, in, out, err);
    return {status, out.str(), err.str()};
}

// The bot's patience is game time: a fine frame step does not make it give up on a level.
TEST(OutsideInput, SettingsFilesAreReadCappedRegularAndWhole) {
    Scratch s;
    const fs::path fifo = s.path / "fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = s.path / "big.json";
    std::ofstream(big) << std::string(70 * 1024, ' ') << "{}";
    const fs::path trailing = s.path / "trailing.json";
    std::ofstream(trailing, std::ios::binary) << std::string("{\"version\": \"2.0\"}\0garbage", 27);
    struct Case {
        fs::path file;
        const char* says;
    };
    for (const Case& c :
         {Case{"/dev/zero", "is not a regular file"}, Case{fifo, "is not a regular file"},
          Case{s.path, "is not a regular file"}, Case{big, "is larger than 65536 bytes"},
          Case{trailing, "not valid JSON"}}) {
        // A FIFO without a writer would block for ever: a child runs it under an alarm.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            alarm(20);
            const RunResult r =
                Main({"--settings", c.file.string(), "--data", (s.path / "d").string()}, "quit\n");
            _exit(r.status == 2 && r.err.find(c.says) != std::string::npos ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << c.file << (WIFSIGNALED(status) ? ": hung or crashed" : ": wrong answer");
    }
    EXPECT_FALSE(fs::exists(s.path / "d" / "prefs.sqlite"));
}

TEST(OutsideInput, OverlongCommandLinesEndTheRunWithAClearError) {
    Scratch s;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(30);
        const RunResult r = Main({"--script", "/dev/zero", "--data", (s.path / "d").string(),
                                  "--settings", OfflineSettings(s).string()},
                                 "");
        _exit(r.status == 2 && r.err.find("longer than") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
}

// Settings copied to another folder still find the shipped default ad document.
TEST(OutsideInput, CopiedSettingsFindTheShippedAdDocument) {
    Scratch s;
    const fs::path shipped = fs::path(FLITTER_CONFIG_DIR) / "settings.json";
    json copy = json::parse(std::ifstream(shipped));
    copy["adConfigUrl"] = "http://127.0.0.1:9/ads.json";
    std::ofstream(s.path / "mine.json") << copy.dump();
    driver::DriverOptions o;
    o.scene = "main";
    o.settings = s.path / "mine.json";
    o.dataFolder = s.path / "data";
    driver::Driver d(o);
    EXPECT_EQ(d.app().settings().adDefaultConfig,
              fs::path(FLITTER_CONFIG_DIR) / "ads_default.json");
    EXPECT_TRUE(d.world().log().Contains("using the shipped"));
    EXPECT_FALSE(d.world().log().Contains("Cannot read the built-in ad configuration"));
}

}  // namespace
