// Whole runs through the headless driver, as a script would drive it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/Driver.h"
#include "app/driver/GameView.h"
#include "tests/driver/driver_test_support.h"

using nlohmann::json;

namespace {

using drivertest::Contains;
using drivertest::Json;
using drivertest::OfflineSettings;
using drivertest::TempFolder;

// The fixed seed makes boards and bot games repeatable. No data folder is set, so each driver gets
// a temporary one and starts from the first-run values, which many tests below count on.
driver::DriverOptions Options(std::string scene = "main") {
    driver::DriverOptions o;
    o.seed = 7;
    o.scene = std::move(scene);
    o.settings = OfflineSettings();
    return o;
}

// Rows x columns of empty cells with some pictures placed.
std::string Board(int rows, int cols, std::vector<std::tuple<int, int, std::string>> pictures) {
    json b = json::array();
    for (int r = 0; r < rows; ++r) {
        json line = json::array();
        for (int c = 0; c < cols; ++c) line.push_back("");
        b.push_back(line);
    }
    // Each entry is row, column and picture, counted from 0: Board(1, 3, {{0, 1, "3"}}) gives
    // [["","3",""]]. A place outside the given size is not refused here; the JSON array would just
    // grow.
    for (auto& [r, c, name] : pictures) b[r][c] = name;
    // `dump` without an indent writes no line breaks, so the text fits behind `board load` as one
    // command.
    return b.dump();
}

TEST(DriverScenario, MalformedCommandsAnswerErrorAndChangeNothing) {
    driver::Driver d(Options());
    // The tiles exist only after the first frame; without this the board commands would fail for
    // lack of a board and not for their arguments.
    d.Execute("frames 3");
    std::string before = d.Execute("board");
    json stateBefore = Json(d, "state");
    // Several entries lie just past a limit: 2147483648 does not fit a 32-bit int, and column 8
    // does not exist on a board whose columns run from 0 to 7. Others have a word too few or too
    // many, or the wrong case.
    for (std::string_view bad : {"fly away",
                                 "FRAMES 1",
                                 "frames",
                                 "frames -1",
                                 "frames 1x",
                                 "frames 1 2",
                                 "frames 1.5",
                                 "frames 10000001",
                                 "frames 99999999999999999999",
                                 "wait abc",
                                 "wait -1",
                                 "wait nan",
                                 "wait inf",
                                 "wait 86401",
                                 "wait 1 2",
                                 "tap 1",
                                 "tap 0 0 0",
                                 "tap 99 99",
                                 "tap -1 0",
                                 "tap a b",
                                 "press",
                                 "press a b",
                                 "press NoSuchButton",
                                 "press GamePlay",
                                 "buttons now",
                                 "back",
                                 "back sideways",
                                 "back down up",
                                 "net wifi",
                                 "net none now",
                                 "app sleep",
                                 "app pause now",
                                 "screen 10x",
                                 "screen 63x1080",
                                 "screen 1920x16385",
                                 "screen 1920X1080",
                                 "screen -1920x1080",
                                 "screen 1920x1080 now",
                                 "prefs",
                                 "prefs get",
                                 "prefs set Hint",
                                 "prefs set Hint many",
                                 "prefs set Hint 2147483648",
                                 "prefs set Hint -2147483649",
                                 "prefs set Hint 1.5",
                                 "prefs set Hint 3 4",
                                 "prefs dump now",
                                 "board now",
                                 "board set",
                                 "board set 0 0",
                                 "board set 0 0 3 4",
                                 "board set 0 8 3",
                                 "board set 0 0 nosuch",
                                 "board load",
                                 "board load [[1,2]]",
                                 "board load {",
                                 "board load []",
                                 "board load 5",
                                 "board load [[1,2,3,4,5,6,7,8],[],[],[],[]]",
                                 "scene",
                                 "scene nowhere",
                                 "scene main now",
                                 "bot fly",
                                 "bot play 0",
                                 "bot play 1001",
                                 "bot play x",
                                 "bot play 1 2",
                                 "state now",
                                 "log now",
                                 "events now",
                                 "quit now"}) {
        std::string out = d.Execute(bad);
        EXPECT_EQ(out.rfind("error:", 0), 0u) << bad << " -> " << out;
        // One command gives one line, errors included; a script that pairs answers with commands
        // would lose step otherwise.
        EXPECT_EQ(out.find('\n'), std::string::npos) << bad;
    }
    EXPECT_EQ(d.Execute("board"), before);
    json stateAfter = Json(d, "state");
    // An unchanged time shows that no frame ran, so a command such as "frames 1 2" was refused as
    // a whole and not carried out up to its mistake.
    for (const char* key :
         {"time", "prefs", "timer", "Score", "scene", "AvailabeCardOnBoard", "panels"})
        EXPECT_EQ(stateAfter[key], stateBefore[key]) << key;
    // "quit now" was among the refused commands and must not have ended the run; only the plain
    // form does.
    EXPECT_FALSE(d.finished());
    EXPECT_EQ(d.Execute("quit"), "ok");
    EXPECT_TRUE(d.finished());
}

TEST(DriverScenario, TimeOutShowsTheGameOverPanelOnceAndAsksForAnInterstitial) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    json s = Json(d, "state");
    EXPECT_FLOAT_EQ(s["timer"]["timeleft1"].get<float>(), 80.0f);
    // Stops just short of the 80 s, so the exact frame of the time-out can be found by single
    // steps below.
    d.Execute("wait 79.9");
    EXPECT_FALSE(Contains(Json(d, "state")["panels"], "Game_Over_Panel"));
    // Step until the countdown runs out: it ends on the first frame below zero.
    json played = json::array();
    // The state is read before each step, so on leaving the loop `s` belongs to the first frame
    // seen after the time-out. Clips are gathered on the way because a later state no longer lists
    // old ones. Thirty rounds bound the search.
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
    // The time-out leaves exactly one delayed call, due one second after the frame found above.
    ASSERT_EQ(pending.size(), 1u) << pending.dump();
    EXPECT_EQ(pending[0]["method"], "Wait_Ads");
    EXPECT_NEAR(pending[0]["dueAt"].get<double>(), timedOutAt + 1.0, 1e-6);
    // Slightly more than the one second of delay, so that the call has run and left the list.
    d.Execute("wait 1.05");
    s = Json(d, "state");
    EXPECT_TRUE(s["invokes"].empty()) << s["invokes"].dump();
    EXPECT_TRUE(Contains(s["panels"], "Game_Over_Panel"));
    d.Execute("wait 5");
    EXPECT_FALSE(Contains(Json(d, "state")["audio"]["played"], "gameover"));  // once only
    // Tiles under the panel cannot be pressed.
    EXPECT_NE(d.Execute("tap 0 0").find("covered"), std::string::npos);
    // The refused tap must not have selected the tile underneath.
    EXPECT_EQ(Json(d, "state")["First_Clicked_Object"], nullptr);
}

TEST(DriverScenario, CraftedBoardGivesTheExpectedRoute) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    // Two "3"s on the top row with a tile between them join around the top.
    ASSERT_EQ(d.Execute("board load " +
                        Board(5, 8, {{0, 1, "3"}, {0, 2, "5"}, {0, 4, "3"}, {2, 2, "5"}})),
              "ok");
    json board = Json(d, "board");
    EXPECT_EQ(board["tiles"][0][1], "3");
    EXPECT_EQ(board["tiles"][1][1], "");
    // Loading replaces the whole board, so only the four placed pictures count.
    EXPECT_EQ(Json(d, "state")["AvailabeCardOnBoard"], 4);
    EXPECT_EQ(d.Execute("tap 0 1"), "ok");
    // A tile's name is its row followed by its column, here row 0 and column 1.
    EXPECT_EQ(Json(d, "state")["First_Clicked_Object"], "01");
    EXPECT_EQ(d.Execute("tap 0 4"), "ok");
    json s = Json(d, "state");
    // Start, two corners and end. The "5" at column 2 blocks the straight way between the tiles,
    // so the route has to leave the row and come back.
    ASSERT_EQ(s["LinePos"].size(), 4u);
    // Both corners share the same second coordinate, which makes the middle stretch run level
    // above the top row.
    EXPECT_FLOAT_EQ(s["LinePos"][1][1].get<float>(), 195.0f);
    EXPECT_FLOAT_EQ(s["LinePos"][2][1].get<float>(), 195.0f);
    // A joined pair also clears the selection, so the next tap starts a new one.
    EXPECT_EQ(s["First_Clicked_Object"], nullptr);
}

TEST(DriverScenario, PrefsCommandsReadAndWriteTheStore) {
    driver::Driver d(Options());
    EXPECT_EQ(d.Execute("prefs set Hint 0"), "ok");
    EXPECT_EQ(d.Execute("prefs get Hint"), "0");
    json dump = Json(d, "prefs dump");
    EXPECT_EQ(dump["Hint"], 0);
    // Not written by this test: the first start fills in the level by itself.
    EXPECT_EQ(dump["Current_Level"], 1);
    // An unknown key reads as 0 and is not an error, so this answer alone cannot tell a missing
    // key from a stored zero.
    EXPECT_EQ(d.Execute("prefs get NoSuchKey"), "0");
}

TEST(DriverScenario, ALevelPlayedToItsEndRaisesTheStoredLevel) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    // One pair side by side is the whole level, so two taps clear it.
    ASSERT_EQ(d.Execute("board load " + Board(5, 8, {{2, 3, "4"}, {2, 4, "4"}})), "ok");
    d.Execute("tap 2 3");
    d.Execute("tap 2 4");
    json s = Json(d, "state");
    // The score rises with the second tap, while the level follows only after the animation.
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
    ASSERT_EQ(d.Execute("board load " +
                        Board(5, 8, {{0, 0, "2"}, {0, 1, "2"}, {3, 3, "5"}, {4, 6, "5"}})),
              "ok");
    // With one hint and one shuffle left, the first press of each button spends the last and the
    // second finds none.
    d.Execute("prefs set Hint 1");
    d.Execute("prefs set Reset 1");
    ASSERT_EQ(d.Execute("press Hint_Btn"), "ok");
    json s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Hint"], 0);
    EXPECT_TRUE(s["HINT"].get<bool>());
    // The two "2"s at the top left, named by row and column; the "5"s are not the pair on offer.
    EXPECT_EQ(s["hinted"], json::array({"00", "01"}));
    // `rfind` with position 0 looks only at the start of the text: it gives 0 when the answer
    // begins with "error:" and npos otherwise.
    EXPECT_NE(d.Execute("press Hint_Btn").rfind("error:", 0),
              std::string::npos);  // off while shown
    d.Execute("wait 3");
    d.Execute("tap 3 3");  // a selection ends the hint
    d.Execute("tap 3 3");
    // With no hints left the press itself still succeeds. It opens the offer instead of showing a
    // pair, and the count stays at 0 instead of going below it.
    ASSERT_EQ(d.Execute("press Hint_Btn"), "ok");
    d.Execute("wait 1");  // the offer fades in
    s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Hint"], 0);
    EXPECT_TRUE(Contains(s["panels"], "WatchAdsForHint_Panel"));
    // The countdown stands still while the player decides about the offer.
    EXPECT_TRUE(s["timer"]["IsTimerStop"].get<bool>());
    // The offer has to go before the next button can be pressed, since a panel in front covers
    // what lies below it.
    ASSERT_EQ(d.Execute("press Watch_Ads_Hint_Close"), "ok");
    d.Execute("wait 2");
    EXPECT_FALSE(Contains(Json(d, "state")["panels"], "WatchAdsForHint_Panel"));

    ASSERT_EQ(d.Execute("press Reset_Btn"), "ok");
    s = Json(d, "state");
    EXPECT_EQ(s["prefs"]["Reset"], 0);
    json after = Json(d, "board")["tiles"];
    // A shuffle moves pictures only among the tiles in play.
    int pictures = 0;
    // Adds one for every cell that is not empty; the shuffle may move the four pictures but
    // neither add nor lose one.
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
    // The level has to be won within its own countdown of 80 s.
    EXPECT_LE(line["time"].get<double>(), 80.0);
    // Checks the bot's report against the game's own state, where a win has raised the level.
    EXPECT_EQ(Json(d, "state")["level"], 2);
}

}  // namespace

namespace {
TEST(DriverScenario, PressFindsTheShownButtonAmongSameNamedOnes) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    // No panel is open yet, so none of the buttons with this name is shown and the answer says
    // why.
    EXPECT_EQ(d.Execute("press Home_Btn").rfind("error: Home_Btn is hidden", 0), 0u);
    // The 80 s countdown and the one-second delay before the panel add up to 81.
    d.Execute("wait 81");  // the game-over panel, one of three panels with a Home_Btn
    // A search that stopped at the first object of this name could pick one on a closed panel; the
    // press must reach the one that is shown.
    ASSERT_EQ(d.Execute("press Home_Btn"), "ok");
    d.Execute("wait 2");
    EXPECT_EQ(Json(d, "state")["scene"], "home");
}
}  // namespace

namespace {
TEST(DriverScenario, StoredSwitchesSetThePlayersOnTheNextStart) {
    TempFolder folder("stored-switches");
    const auto data = folder / "data";
    {
        // The first driver lives only in this block, so it is gone before the second one opens the
        // same data folder.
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
    // The second driver was told nothing about sound: a volume of 0 can only come from the stored
    // switch.
    EXPECT_FLOAT_EQ(s["audio"]["musicVolume"].get<float>(), 0.0f);
    EXPECT_FLOAT_EQ(s["audio"]["soundVolume"].get<float>(), 0.0f);
}
}  // namespace

namespace {

TEST(DriverScenario, EdgeValuesAreTaken) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    const double time = Json(d, "state")["time"].get<double>();
    EXPECT_EQ(d.Execute("frames 0"), "ok");
    EXPECT_EQ(d.Execute("wait 0"), "ok");
    // Compared exactly, not within a tolerance, because zero frames must leave the clock
    // untouched.
    EXPECT_EQ(Json(d, "state")["time"].get<double>(), time);

    struct Case {
        const char* set;
        const char* get;
    };
    // The smallest and largest 32-bit values are taken and come back unchanged; one step beyond
    // either is an error, as the test of malformed commands shows.
    for (const Case& c :
         {Case{"prefs set Hint 2147483647", "2147483647"},
          Case{"prefs set Hint -2147483648", "-2147483648"}, Case{"prefs set Hint 0", "0"}}) {
        EXPECT_EQ(d.Execute(c.set), "ok") << c.set;
        EXPECT_EQ(d.Execute("prefs get Hint"), c.get) << c.set;
    }

    // "" makes an empty cell: no picture and out of the on-board lists at once.
    ASSERT_EQ(Json(d, "state")["AvailabeCardOnBoard"], 40);
    EXPECT_EQ(d.Execute("board set 2 3 \"\""), "ok");
    EXPECT_EQ(Json(d, "board")["tiles"][2][3], "");
    EXPECT_EQ(Json(d, "state")["AvailabeCardOnBoard"], 39);
    EXPECT_EQ(d.Execute("board set 2 3 5"), "ok");
    EXPECT_EQ(Json(d, "board")["tiles"][2][3], "5");
    EXPECT_EQ(Json(d, "state")["AvailabeCardOnBoard"], 40);
}

// Before the game screen's first frame its tiles do not exist: no command may take them for
// empty cells.
TEST(DriverScenario, TheBoardIsThereOnlyOnceLaidOut) {
    driver::Driver d(Options());
    // A well-formed board of the right size, so its refusal can only come from the missing tiles.
    const std::string emptyBoard = "board load " + Board(5, 8, {});
    for (const std::string& command : {std::string("board"), std::string("board set 0 0 3"),
                                       emptyBoard, std::string("tap 0 0")}) {
        std::string out = d.Execute(command);
        EXPECT_EQ(out.rfind("error: no board", 0), 0u) << command << " -> " << out;
    }
    // A single frame is enough to lay the board out.
    d.Execute("frames 1");
    json board = Json(d, "board");
    int pictures = 0;
    for (const auto& line : board["tiles"])
        for (const auto& cell : line) pictures += cell != "";
    EXPECT_EQ(pictures, 40);
    EXPECT_EQ(d.Execute("tap 0 0"), "ok");
}

// A finger cannot touch outside the screen: controls moved off it are neither listed nor pressed.
TEST(DriverScenario, NothingOffTheScreenIsPressed) {
    driver::Driver d(Options());
    d.Execute("frames 2");
    // The only pair lies at the bottom right, side by side, so that moving one of the two tiles
    // leaves nothing to play.
    ASSERT_EQ(d.Execute("board load " + Board(5, 8, {{4, 6, "2"}, {4, 7, "2"}})), "ok");
    engine::GameObject* shuffle = d.world().Find("Reset_Btn");
    engine::GameObject* tile = driver::FindTile(4, 7);
    ASSERT_TRUE(shuffle && tile);
    const engine::Vec2 screen{1920, 1080};
    // Moved directly in the scene, since no command can do it. Four screen widths or heights are
    // far more than it takes to leave the screen from any place on it.
    shuffle->transform().localPosition.x += 4 * screen.x;
    tile->transform().localPosition.y -= 4 * screen.y;

    json buttons = Json(d, "buttons");
    EXPECT_FALSE(Contains(buttons, "Reset_Btn"));
    EXPECT_FALSE(Contains(buttons, "47"));
    // Controls left in place are still listed, so the two missing names are not the sign of an
    // empty list.
    EXPECT_TRUE(Contains(buttons, "Hint_Btn"));
    EXPECT_TRUE(Contains(buttons, "46"));

    struct Case {
        const char* command;
        const char* answer;
    };
    for (const Case& c : {Case{"press Reset_Btn", "error: Reset_Btn is off the screen"},
                          Case{"tap 4 7", "error: tile 4 7 is off the screen"}}) {
        EXPECT_EQ(d.Execute(c.command), c.answer);
        json s = Json(d, "state");
        // Three is the first-run number of shuffles: the refused press spent none.
        EXPECT_EQ(s["prefs"]["Reset"], 3) << c.command;
        EXPECT_EQ(s["First_Clicked_Object"], nullptr) << c.command;
    }

    // The bot sees the pair but cannot reach it, and has nothing else to try.
    d.Execute("prefs set Hint 0");
    d.Execute("prefs set Reset 0");
    json line = json::parse(d.Execute("bot play 1"), nullptr, false);
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["result"], "lost") << line.dump();
    // No pair and no miss: the bot did not count a tile it cannot reach as a failed attempt.
    EXPECT_EQ(line["pairs"], 0);
    EXPECT_EQ(line["misses"], 0);
}

// A tile left selected by an earlier tap is the bot's to deal with: it would otherwise pair
// with the bot's first tap, and every pair after would be off by one tap.
TEST(DriverScenario, BotPlaysOnFromATileLeftSelected) {
    // Two opposite corners of the board, the first tile and the last. Both rounds use the same
    // seed and so start from the same board.
    for (const char* tap : {"tap 0 0", "tap 4 7"}) {
        driver::Driver d(Options());
        d.Execute("frames 3");
        ASSERT_EQ(d.Execute(tap), "ok");
        // Makes sure that the tap really left a selection; without one the rest would prove
        // nothing.
        ASSERT_NE(Json(d, "state")["First_Clicked_Object"], nullptr);
        json line = json::parse(d.Execute("bot play 1"), nullptr, false);
        ASSERT_FALSE(line.is_discarded());
        EXPECT_EQ(line["result"], "won") << tap << ": " << line.dump();
        EXPECT_EQ(line["misses"], 0) << tap << ": " << line.dump();
    }
}

TEST(DriverScenario, BotGoesBackToPlayFromThePausePanel) {
    driver::Driver d(Options());
    d.Execute("wait 2");
    ASSERT_EQ(d.Execute("press Pause_Btn"), "ok");
    // Gives the panel time to appear, so that the bot starts from a paused game and has to leave
    // the pause itself.
    d.Execute("wait 2");
    ASSERT_TRUE(Contains(Json(d, "state")["panels"], "Pause_Panel"));
    json line = json::parse(d.Execute("bot play 1"), nullptr, false);
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["result"], "won") << line.dump();
}

// A level the bot cannot end is reported once, within a bound set by its countdown, and the
// run of levels stops there.
TEST(DriverScenario, BotStopsAtALevelItCannotEnd) {
    driver::Driver d(Options());
    d.Execute("wait 2");
    ASSERT_EQ(d.Execute("press Pause_Btn"), "ok");
    d.Execute("wait 2");
    engine::GameObject* resume = d.world().Find("Resume_Btn");
    ASSERT_TRUE(resume);
    // Switched off behind the game's back: the countdown stands still in the pause, so waiting for
    // the time-out would not end the level either.
    resume->SetActive(false);  // no way back to play
    std::string out = d.Execute("bot play 2");
    // Two levels were asked for, but one line comes back, because the bot does not go on after a
    // level it could not end.
    EXPECT_EQ(out.find('\n'), std::string::npos) << out;
    json line = json::parse(out, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << out;
    EXPECT_EQ(line["result"], "unfinished");
    // The full countdown of 80 s and 61 s on top: at most 141 s of game time.
    EXPECT_LE(line["time"].get<double>(), 80.0 + 61);
}

// The program as a whole: a command line it cannot take stops it before the app starts, so the
// data folder stays untouched.
TEST(DriverScenario, ABadCommandLineStopsBeforeTheAppStarts) {
    TempFolder folder("bad-command-line");
    const std::filesystem::path data = folder / "data";
    const std::string settings = (folder / "settings.json").string();
    std::ofstream(settings) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json", "bogus": 1})";
    const std::string dataFolder = data.string();
    // Built from the folder's path as text, which puts the profile beside the data folder and not
    // in it; writing it there would create the folder whose absence is checked.
    const std::string profile = dataFolder + "-profile.json";
    std::ofstream(profile) << R"({"networks": {"U": {"rewarded": {"viewer": "later"}}}})";
    // `args` are added behind a valid --data, so each case differs from a good command line only
    // in its own arguments.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // on standard error, or on standard output for --help
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: flitter-run"},
        {{"--frob"}, 2, "unknown option --frob"},
        {{"--frob", "1"}, 2, "unknown option --frob"},
        {{"stray"}, 2, "unknown argument stray"},
        {{"--seed"}, 2, "--seed needs a value"},
        {{"--seed", "-1"}, 2, "--seed wants a non-negative integer"},
        {{"--screen", "1920x"}, 2, "--screen wants WxH"},
        {{"--dt", "0"}, 2, "--dt wants seconds"},
        {{"--scene", "play"}, 2, "--scene wants home or main"},
        {{"--data", ""}, 2, "--data wants a folder"},
        {{"--script", dataFolder + "-no-such-script"}, 2, "cannot read"},
        {{"--script", folder.path().string()}, 2, "is a folder"},
        {{"--settings", settings}, 2, "unknown key 'bogus'"},
        {{"--sandbox", profile}, 2, "-profile.json: member 'networks.U.rewarded.viewer'"},
        {{"--sandbox", dataFolder + "-no-such-profile"}, 2, "-no-such-profile: cannot be read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data", dataFolder};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // If the app started in spite of the bad command line, these commands would write to the
        // store and so create the folder.
        std::istringstream in("prefs set Hint 9\nquit\n");
        std::ostringstream out, err;
        EXPECT_EQ(driver::Main(args, in, out, err), c.status) << c.args[0];
        // Help that was asked for is a normal result and goes to standard output with status 0;
        // complaints go to standard error.
        EXPECT_NE((c.status == 0 ? out : err).str().find(c.says), std::string::npos)
            << c.args[0] << ": " << out.str() << err.str();
        EXPECT_FALSE(std::filesystem::exists(data)) << c.args[0];
    }
}

// Without --data the run's temporary folder goes with it, also when the app fails to start.
TEST(DriverScenario, TheTemporaryDataFolderGoesWithTheRun) {
    TempFolder folder("tmpdir");
    const std::filesystem::path tmp = folder / "tmp";
    std::filesystem::create_directories(tmp);
    const std::string bad = (folder / "settings.json").string();
    std::ofstream(bad) << R"({"bogus": 1})";
    const std::string offline =
        OfflineSettings().string();  // made before the temporary folder moves
    const char* was = std::getenv("TMPDIR");
    // Copied because `setenv` may invalidate the text that `getenv` pointed to. After that `was`
    // serves only to tell an unset variable from an empty one.
    const std::string saved = was ? was : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // The first run ends normally, the second fails on the unknown settings key; both must leave
    // the folder empty.
    for (const Case& c :
         {Case{{"--scene", "main", "--settings", offline}, 0}, Case{{"--settings", bad}, 2}}) {
        std::istringstream in("frames 1\nprefs set Hint 1\nquit\n");
        std::ostringstream out, err;
        EXPECT_EQ(driver::Main(c.args, in, out, err), c.status) << c.args.back() << err.str();
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.args.back();
    }
    // The variable belongs to the whole test process, so it is put back for the tests that run
    // after this one.
    if (was)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(DriverScenario, TheProgramAnswersStandardInputOrItsScript) {
    TempFolder folder("program");
    const std::string script = (folder / "script.txt").string();
    // Holds a Windows line ending, an empty line and a comment. The first must not spoil its
    // command, and the other two give no answer.
    std::ofstream(script) << "frames 1\r\nprefs set Hint 5\n\n# a comment\nprefs get "
                             "Hint\nfly\nquit\nprefs set Hint 7\n";
    const std::vector<std::string> common = {"--scene",    "main",
                                             "--settings", OfflineSettings().string(),
                                             "--data",     (folder / "data").string()};
    {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--script", script});
        std::istringstream in("prefs set Hint 1\n");  // not read: the script is
        std::ostringstream out, err;
        EXPECT_EQ(driver::Main(args, in, out, err), 0) << err.str();
        // Five answers for the five commands up to `quit`. The unknown command is answered with an
        // error but does not end the run or change its status.
        EXPECT_EQ(out.str(), "ok\nok\n5\nerror: unknown command 'fly' (try --help)\nok\n");
    }
    // There is no `quit` here: the end of the input ends the run just as well, with status 0 and
    // no answer of its own.
    std::istringstream in("prefs get Hint\n");
    std::ostringstream out, err;
    EXPECT_EQ(driver::Main(common, in, out, err), 0) << err.str();
    EXPECT_EQ(
        out.str(),
        "5\n");  // the same data folder: the script's write stayed, the one after quit never ran
    std::filesystem::remove(script);
}

}  // namespace

#include "engine/Ui.h"

namespace {
TEST(DriverScenario, PressSwitchesACheckBoxAPlayerCanReach) {
    driver::Driver d(Options("home"));
    d.Execute("frames 1");
    // A check box of its own over the loading screen, away from the privacy screen's.
    auto& w = d.world();
    auto& canvas = w.CreateObject("Test_Canvas");
    // The sorting order lifts this canvas over the loading screen, which would otherwise cover the
    // box and make the press fail.
    canvas.AddComponent<engine::ScreenFitCanvas>().sortingOrder = 5;
    auto& box = w.CreateObject("Test_Toggle", &canvas.transform());
    box.transform().localPosition = {0, 400, 0};
    box.AddComponent<engine::Image>();
    auto& toggle = box.AddComponent<engine::Toggle>();
    EXPECT_TRUE(Contains(Json(d, "buttons"), "Test_Toggle"));
    ASSERT_EQ(d.Execute("press Test_Toggle"), "ok");
    // Read from the component itself, so the press is known to have switched the box and not just
    // to have answered `ok`.
    EXPECT_TRUE(toggle.isOn());
    // From here on the box is still visible but takes no input: it leaves the list of buttons, a
    // press names the reason, and the state stays on.
    toggle.interactable = false;
    EXPECT_EQ(d.Execute("press Test_Toggle"), "error: Test_Toggle is not interactable");
    EXPECT_FALSE(Contains(Json(d, "buttons"), "Test_Toggle"));
    EXPECT_TRUE(toggle.isOn());
}
}  // namespace

#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"

namespace {
// The headless back end plays no sound: its run makes no samples, and the players still hand
// over clips by name.
TEST(DriverScenario, TheHeadlessRunNamesItsClipsWithoutSamples) {
    driver::Driver d(Options("main"));
    // The checks below need both players to exist and the music to have started, so the scene runs
    // first.
    d.Execute("frames 2");
    ASSERT_NE(MusicBase::Instance, nullptr);
    ASSERT_NE(SoundBase::Instance, nullptr);
    const engine::ClipRef& music = MusicBase::Instance->Player()->clip;
    // The reference must be set before its name and samples can be read, hence the ASSERT.
    ASSERT_TRUE(music);
    EXPECT_EQ(music->name, "music");
    // The clip is a real object with its name but holds no sound data.
    EXPECT_TRUE(music->samples.empty());
    ASSERT_TRUE(SoundBase::Instance->Btnclick);
    EXPECT_TRUE(SoundBase::Instance->Btnclick->samples.empty());
    json s = Json(d, "state");
    // A clip without samples still counts as playing, so tests can follow the music through the
    // state.
    EXPECT_EQ(s["audio"]["musicPlaying"], true);
}
}  // namespace
