// Whole runs through the headless driver, as a script would drive it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/driver/Driver.h"

using nlohmann::json;

namespace {

// The ad configuration address points at a closed local port: no run here looks up a name.
// One file per process (ctest runs this file's tests side by side), removed at exit.
struct OfflineSettingsFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("flitter-driver-test-settings-" + std::to_string(::getpid()) + ".json");
    OfflineSettingsFile() { std::ofstream(path) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})"; }
    ~OfflineSettingsFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const std::filesystem::path& OfflineSettings() {
    static const OfflineSettingsFile file;
    return file.path;
}

driver::DriverOptions Options(std::string scene = "main") {
    driver::DriverOptions o;
    o.seed = 7;
    o.scene = std::move(scene);
    o.settings = OfflineSettings();
    return o;
}

json Json(driver::Driver& d, std::string_view command) {
    std::string out = d.Execute(command);
    json j = json::parse(out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << command << " -> " << out;
    return j;
}

bool Contains(const json& array, const std::string& value) {
    for (const auto& v : array)
        if (v == value) return true;
    return false;
}

// Rows x columns of empty cells with some pictures placed.
std::string Board(int rows, int cols, std::vector<std::tuple<int, int, std::string>> pictures) {
    json b = json::array();
    for (int r = 0; r < rows; ++r) {
        json line = json::array();
        for (int c = 0; c < cols; ++c) line.push_back("");
        b.push_back(line);
    }
    for (auto& [r, c, name] : pictures) b[r][c] = name;
    return b.dump();
}

TEST(DriverScenario, MalformedCommandsAnswerErrorAndChangeNothing) {
    driver::Driver d(Options());
    d.Execute("frames 3");
    std::string before = d.Execute("board");
    json stateBefore = Json(d, "state");
    for (std::string_view bad : {"fly away", "frames", "frames -1", "frames 1x", "wait abc", "tap 1", "tap 99 99",
                                 "press", "press NoSuchButton", "back sideways", "net wifi", "app sleep",
                                 "screen 10x", "prefs get", "prefs set Hint many", "board set 0 0 nosuch",
                                 "board load [[1,2]]", "board load {", "scene nowhere", "bot fly", "state now"}) {
        std::string out = d.Execute(bad);
        EXPECT_EQ(out.rfind("error:", 0), 0u) << bad << " -> " << out;
        EXPECT_EQ(out.find('\n'), std::string::npos) << bad;
    }
    EXPECT_EQ(d.Execute("board"), before);
    json stateAfter = Json(d, "state");
    for (const char* key : {"time", "prefs", "timer", "Score", "scene", "AvailabeCardOnBoard", "panels"})
        EXPECT_EQ(stateAfter[key], stateBefore[key]) << key;
    EXPECT_FALSE(d.finished());
    EXPECT_EQ(d.Execute("quit"), "ok");
    EXPECT_TRUE(d.finished());
}

TEST(DriverScenario, StartsOnHomeAndPlayReachesTheBoard) {
    driver::Driver d(Options("home"));
    json s = Json(d, "state");
    EXPECT_EQ(s["scene"], "home");
    EXPECT_EQ(s["prefs"]["Hint"], 3);
    EXPECT_TRUE(Contains(Json(d, "buttons"), "PlayBtn"));
    EXPECT_EQ(d.Execute("press PlayBtn"), "ok");
    d.Execute("frames 2");
    json board = Json(d, "board");
    EXPECT_EQ(board["band"], "5x8");
    EXPECT_EQ(board["tiles"].size(), 5u);
    EXPECT_EQ(Json(d, "state")["scene"], "main");
}

TEST(DriverScenario, TimeOutShowsTheGameOverPanelOnceAndAsksForAnInterstitial) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    json s = Json(d, "state");
    EXPECT_FLOAT_EQ(s["timer"]["timeleft1"].get<float>(), 80.0f);
    d.Execute("wait 79.9");
    EXPECT_FALSE(Contains(Json(d, "state")["panels"], "Game_Over_Panel"));
    // Step until the countdown runs out: it ends on the first frame below zero.
    json played = json::array();
    for (int i = 0; i < 30; ++i) {
        s = Json(d, "state");
        for (const auto& clip : s["audio"]["played"]) played.push_back(clip);
        if (!s["timer"]["Once"].get<bool>()) break;
        d.Execute("frames 1");
    }
    ASSERT_FALSE(s["timer"]["Once"].get<bool>());
    EXPECT_LT(s["timer"]["timeLeft"].get<float>(), 0.0f);
    EXPECT_TRUE(Contains(played, "gameover"));
    EXPECT_FALSE(s["audio"]["musicEnabled"].get<bool>());
    const double timedOutAt = s["time"].get<double>();
    json pending = s["invokes"];
    ASSERT_EQ(pending.size(), 1u) << pending.dump();
    EXPECT_EQ(pending[0]["method"], "Wait_Ads");
    EXPECT_NEAR(pending[0]["dueAt"].get<double>(), timedOutAt + 1.0, 1e-6);
    d.Execute("wait 1.05");
    s = Json(d, "state");
    EXPECT_TRUE(s["invokes"].empty()) << s["invokes"].dump();
    EXPECT_TRUE(Contains(s["panels"], "Game_Over_Panel"));
    d.Execute("wait 5");
    EXPECT_FALSE(Contains(Json(d, "state")["audio"]["played"], "gameover"));  // once only
    // Tiles under the panel cannot be pressed.
    EXPECT_NE(d.Execute("tap 0 0").find("covered"), std::string::npos);
    EXPECT_EQ(Json(d, "state")["First_Clicked_Object"], nullptr);
}

TEST(DriverScenario, CraftedBoardGivesTheExpectedRoute) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    // Two "3"s on the top row with a tile between them join around the top.
    ASSERT_EQ(d.Execute("board load " + Board(5, 8, {{0, 1, "3"}, {0, 2, "5"}, {0, 4, "3"}, {2, 2, "5"}})), "ok");
    json board = Json(d, "board");
    EXPECT_EQ(board["tiles"][0][1], "3");
    EXPECT_EQ(board["tiles"][1][1], "");
    EXPECT_EQ(Json(d, "state")["AvailabeCardOnBoard"], 4);
    EXPECT_EQ(d.Execute("tap 0 1"), "ok");
    EXPECT_EQ(Json(d, "state")["First_Clicked_Object"], "01");
    EXPECT_EQ(d.Execute("tap 0 4"), "ok");
    json s = Json(d, "state");
    ASSERT_EQ(s["LinePos"].size(), 4u);
    EXPECT_FLOAT_EQ(s["LinePos"][1][1].get<float>(), 195.0f);
    EXPECT_FLOAT_EQ(s["LinePos"][2][1].get<float>(), 195.0f);
    EXPECT_EQ(s["First_Clicked_Object"], nullptr);
}

TEST(DriverScenario, PrefsCommandsReadAndWriteTheStore) {
    driver::Driver d(Options());
    EXPECT_EQ(d.Execute("prefs set Hint 0"), "ok");
    EXPECT_EQ(d.Execute("prefs get Hint"), "0");
    json dump = Json(d, "prefs dump");
    EXPECT_EQ(dump["Hint"], 0);
    EXPECT_EQ(dump["Current_Level"], 1);
    EXPECT_EQ(d.Execute("prefs get NoSuchKey"), "0");
}

TEST(DriverScenario, ALevelPlayedToItsEndRaisesTheStoredLevel) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    ASSERT_EQ(d.Execute("board load " + Board(5, 8, {{2, 3, "4"}, {2, 4, "4"}})), "ok");
    d.Execute("tap 2 3");
    d.Execute("tap 2 4");
    json s = Json(d, "state");
    EXPECT_EQ(s["Score"], 1);
    EXPECT_EQ(s["level"], 1);  // the removal re-checks the board when its animation ends
    d.Execute("wait 3");
    s = Json(d, "state");
    EXPECT_EQ(s["AvailabeCardOnBoard"], 0);
    EXPECT_EQ(s["level"], 2);
    EXPECT_TRUE(Contains(s["panels"], "Level_Complete_Panel"));
    EXPECT_TRUE(s["timer"]["IsTimerStop"].get<bool>());
    EXPECT_EQ(Json(d, "board")["tiles"][2][3], "");
}

TEST(DriverScenario, HintAndShuffleAreSpentThenRefused) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    // A board where one pair is joinable.
    ASSERT_EQ(d.Execute("board load " + Board(5, 8, {{0, 0, "2"}, {0, 1, "2"}, {3, 3, "5"}, {4, 6, "5"}})), "ok");
    d.Execute("prefs set Hint 1");
    d.Execute("prefs set Reset 1");
    ASSERT_EQ(d.Execute("press Hint_Btn"), "ok");
    json s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Hint"], 0);
    EXPECT_TRUE(s["HINT"].get<bool>());
    EXPECT_EQ(s["hinted"], json::array({"00", "01"}));
    EXPECT_NE(d.Execute("press Hint_Btn").rfind("error:", 0), std::string::npos);  // off while shown
    d.Execute("wait 3");
    d.Execute("tap 3 3");  // a selection ends the hint
    d.Execute("tap 3 3");
    ASSERT_EQ(d.Execute("press Hint_Btn"), "ok");
    d.Execute("wait 1");  // the offer fades in
    s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Hint"], 0);
    EXPECT_TRUE(Contains(s["panels"], "WatchAdsForHint_Panel"));
    EXPECT_TRUE(s["timer"]["IsTimerStop"].get<bool>());
    ASSERT_EQ(d.Execute("press Watch_Ads_Hint_Close"), "ok");
    d.Execute("wait 2");
    EXPECT_FALSE(Contains(Json(d, "state")["panels"], "WatchAdsForHint_Panel"));

    ASSERT_EQ(d.Execute("press Reset_Btn"), "ok");
    s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Reset"], 0);
    json after = Json(d, "board")["tiles"];
    // A shuffle moves pictures only among the tiles in play.
    int pictures = 0;
    for (const auto& line : after)
        for (const auto& cell : line) pictures += cell != "";
    EXPECT_EQ(pictures, 4);
    d.Execute("wait 1");
    ASSERT_EQ(d.Execute("press Reset_Btn"), "ok");
    d.Execute("wait 1");
    s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Reset"], 0);
    EXPECT_TRUE(Contains(s["panels"], "WatchAdsForReset_Panel"));
    EXPECT_NE(d.Execute("tap 0 0").find("covered"), std::string::npos);  // the offer is in front
}

TEST(DriverScenario, BotPlaysALevelToItsEnd) {
    driver::Driver d(Options());
    std::string out = d.Execute("bot play 1");
    json line = json::parse(out, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << out;
    EXPECT_EQ(line["level"], 1);
    EXPECT_EQ(line["result"], "won") << out;
    EXPECT_GE(line["pairs"].get<int>(), 1);
    EXPECT_LE(line["time"].get<double>(), 80.0);
    EXPECT_EQ(Json(d, "state")["level"], 2);
}

}  // namespace

namespace {
TEST(DriverScenario, PressFindsTheShownButtonAmongSameNamedOnes) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    EXPECT_EQ(d.Execute("press Home_Btn").rfind("error: Home_Btn is hidden", 0), 0u);
    d.Execute("wait 81");  // the game-over panel, one of three panels with a Home_Btn
    ASSERT_EQ(d.Execute("press Home_Btn"), "ok");
    d.Execute("wait 2");
    EXPECT_EQ(Json(d, "state")["scene"], "home");
}
}  // namespace

namespace {
TEST(DriverScenario, StoredSwitchesSetThePlayersOnTheNextStart) {
    auto data = std::filesystem::temp_directory_path() / ("flitter-driver-test-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    {
        auto options = Options("home");
        options.dataFolder = data;
        driver::Driver first(options);
        EXPECT_EQ(first.Execute("prefs set Music 0"), "ok");
        EXPECT_EQ(first.Execute("prefs set Sound 0"), "ok");
    }
    auto options = Options("home");
    options.dataFolder = data;
    driver::Driver second(options);
    second.Execute("frames 1");
    json s = Json(second, "state");
    EXPECT_EQ(s["prefs"]["Music"], 0);
    EXPECT_FLOAT_EQ(s["audio"]["musicVolume"].get<float>(), 0.0f);
    EXPECT_FLOAT_EQ(s["audio"]["soundVolume"].get<float>(), 0.0f);
    std::filesystem::remove_all(data);
}
}  // namespace
