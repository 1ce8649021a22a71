// The push and analytics stand-ins: what they were asked, in memory and as JSON lines on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/AnalyticsService.h"
#include "services/PushService.h"
#include "support/TempFolder.h"

namespace {

// Hides the support class of the same name, so a test can declare a folder without repeating the
// label.
struct TempFolder : testsupport::TempFolder {
    TempFolder() : testsupport::TempFolder("shell-services") {}
};

// A file that can't be opened gives an empty vector, so callers check the size before indexing. A
// blank or malformed line makes parse throw, which fails the test.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(ShellServices, RecordsGoToMemoryAndOneJsonLineEachInTheDataFolder) {
    TempFolder folder;
    auto file = folder.path() / "records" / "analytics.jsonl";  // the folder is made on demand
    {
        // The block ends this service's life before a second one opens the same file.
        services::SandboxAnalyticsService analytics(file);
        analytics.Activate();
        analytics.LogEvent("InterstitialCounter", "InterstitialCounter", 3);
        EXPECT_TRUE(analytics.activated());
        EXPECT_EQ(analytics.records().fileError(), "");
        // Take hands out only what came since the last Take, 2 and then 0, while records() still
        // holds both.
        EXPECT_EQ(analytics.records().Take().size(), 2u);
        EXPECT_TRUE(analytics.records().Take().empty());
        EXPECT_EQ(analytics.records().records().size(), 2u);
    }
    {
        // A later run appends.
        services::SandboxPushService push(folder.path() / "records" / "push.jsonl");
        push.Initialize("5f1c2b7e-8d3a-4c6f-9b2e-7a4d1e0c3f91");
        services::SandboxAnalyticsService again(file);
        again.LogEvent("RewardCounter", "RewardCounter", 1);
    }

    auto lines = ReadLines(file);
    // Two lines from the first run plus one from the second; had the later run truncated the file,
    // only 1 would be left.
    ASSERT_EQ(lines.size(), 3u);
    for (auto& line : lines) {
        ASSERT_TRUE(line.contains("utc"));
        // Date 10, T 1, time 8 and Z 1 make 20.
        EXPECT_EQ(line["utc"].get<std::string>().size(), 20u);  // 2024-01-02T03:04:05Z
        // The time differs on each run; without it the objects below can be compared whole, so an
        // extra field fails too.
        line.erase("utc");
    }
    EXPECT_EQ(lines[0], (nlohmann::json{{"service", "analytics"}, {"event", "activate"}}));
    EXPECT_EQ(lines[1], (nlohmann::json{{"service", "analytics"},
                                        {"event", "log"},
                                        {"name", "InterstitialCounter"},
                                        {"parameter", "InterstitialCounter"},
                                        {"value", 3}}));
    EXPECT_EQ(lines[2]["name"], "RewardCounter");

    auto pushLines = ReadLines(folder.path() / "records" / "push.jsonl");
    ASSERT_EQ(pushLines.size(), 1u);
    EXPECT_EQ(pushLines[0]["appId"], "5f1c2b7e-8d3a-4c6f-9b2e-7a4d1e0c3f91");
}

TEST(ShellServices, AFileThatCannotBeWrittenKeepsRecordsInMemory) {
    TempFolder folder;
    // A folder where the file should be.
    auto blocked = folder.path() / "push.jsonl";
    // A directory at the path can't be opened for writing even by root, whom permission bits would
    // not stop.
    std::filesystem::create_directories(blocked);
    services::SandboxPushService push(blocked);
    // The error is already there after construction, before anything is recorded.
    EXPECT_NE(push.records().fileError(), "");
    push.Initialize("id");
    EXPECT_TRUE(push.initialized());
    EXPECT_EQ(push.records().records().size(), 1u);

    // With no path, an empty error means that no file was asked for.
    services::SandboxPushService memoryOnly;
    memoryOnly.Initialize("id");
    EXPECT_EQ(memoryOnly.records().fileError(), "");
    EXPECT_EQ(memoryOnly.records().records().size(), 1u);
}

}  // namespace
