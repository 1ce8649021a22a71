// Whole runs through the headless driver, as a script would drive it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/driver/Driver.h"

using nlohmann::json;

namespace {

driver::DriverOptions Options(std::string scene = "main") {
    driver::DriverOptions o;
    o.seed = 7;
    o.scene = std::move(scene);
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

TEST(DriverScenario, TimeOutShowsTheGameOverPanelOnce) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    json s = Json(d, "state");
    EXPECT_FLOAT_EQ(s["timer"]["timeleft1"].get<float>(), 80.0f);
    d.Execute("wait 79");
    EXPECT_FALSE(Contains(Json(d, "state")["panels"], "Game_Over_Panel"));
    d.Execute("wait 3");
    s = Json(d, "state");
    EXPECT_TRUE(Contains(s["panels"], "Game_Over_Panel"));
    EXPECT_TRUE(s["timer"]["IsTimerStop"].get<bool>() || s["timer"]["Once"].is_boolean());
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

}  // namespace
