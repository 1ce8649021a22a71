// Whole runs with the shipped sandbox profiles: what a player gets, everything failing, and
// flaky networks, through the headless driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/driver/Driver.h"
#include "tests/driver/driver_test_support.h"

using nlohmann::json;

namespace {

driver::DriverOptions WithProfile(const char* profile) {
    driver::DriverOptions o;
    o.seed = 11;
    o.settings = drivertest::OfflineSettings();
    o.sandbox = std::filesystem::path(FLITTER_CONFIG_DIR) / "sandbox" / profile;
    return o;
}

json State(driver::Driver& d) {
    return json::parse(d.Execute("state"));
}

std::vector<json> BotLines(driver::Driver& d, const std::string& command) {
    std::vector<json> lines;
    std::istringstream out(d.Execute(command));
    for (std::string line; std::getline(out, line);) lines.push_back(json::parse(line));
    return lines;
}

int Count(const json& events, const std::string& name) {
    int n = 0;
    for (const json& e : events) n += e.value("name", "") == name;
    return n;
}

int Tally(const json& state, const char* network, const char* format, const char* what) {
    const json& t = state["sandbox"]["tally"];
    if (!t.contains(network) || !t[network].contains(format)) return 0;
    return t[network][format].value(what, 0);
}

// Every full-screen ad was shown once at most, and no network showed more than it filled.
void ExpectNoAdShownTwice(const json& state) {
    std::set<std::uint64_t> ids;
    for (const json& shown : state["sandbox"]["presenter"]["history"])
        EXPECT_TRUE(ids.insert(shown["id"].get<std::uint64_t>()).second) << shown.dump();
    for (const char* n : {"G", "U", "I"})
        for (const char* f : {"interstitial", "rewarded", "appOpen"})
            EXPECT_LE(Tally(state, n, f, "shows"), Tally(state, n, f, "fills")) << n << " " << f;
}

TEST(AdsScenario, DefaultProfileArmsEveryFormatSkipsPerTheCapAndPaysAnOfferOnce) {
    driver::Driver d(WithProfile("default.json"));
    d.Execute("net lan");
    d.Execute("wait 15");
    json s = State(d);
    EXPECT_EQ(s["scene"], "home");
    const json& ads = s["ads"];
    for (const char* n : {"G", "U", "I"}) EXPECT_TRUE(ads["adapters"][n]["ready"]) << n;
    EXPECT_EQ(ads["adapters"]["G"]["consent"], "Obtained");
    // The scene names Unity's interstitial placement without the adapter default's two blanks.
    EXPECT_EQ(ads["adapters"]["U"]["units"]["interstitial"], "Interstitial_Android");
    EXPECT_EQ(ads["Intersitial_Sequence"].get<std::string>().size(), 3u);
    EXPECT_FALSE(ads["InterstitialAdsLoaded"].get<std::string>().empty());
    EXPECT_FALSE(ads["RewardAdsLoaded"].get<std::string>().empty());
    EXPECT_GE(Tally(s, "G", "banner", "fills"), 1);  // the loading screen's banner
    // The start-up interstitial closed and ended the start-up phase.
    EXPECT_TRUE(s["DDOL_Manager"]["isGameStart"]);
    EXPECT_EQ(Tally(s, "G", "interstitial", "closes"), 1);
    json events = json::parse(d.Execute("events"))["events"];
    EXPECT_EQ(Count(events, "InterstitialCounter"), 1);

    // Two won levels: with "Interstitial_Skip" 1 the first level end only counts and the second
    // shows one.
    d.Execute("prefs set Hint 3");
    d.Execute("prefs set Reset 3");
    const int before = static_cast<int>(s["sandbox"]["presenter"]["history"].size());
    const auto lines = BotLines(d, "bot play 2");
    ASSERT_EQ(lines.size(), 2u);
    for (const json& line : lines) ASSERT_EQ(line["result"], "won") << line.dump();
    d.Execute("wait 6");
    s = State(d);
    EXPECT_EQ(static_cast<int>(s["sandbox"]["presenter"]["history"].size()), before + 1);
    EXPECT_EQ(s["sandbox"]["presenter"]["history"].back()["format"], "interstitial");
    EXPECT_EQ(s["ads"]["Int_Counter"], 0);

    // An accepted hint offer: one rewarded ad, one payout, one counter event.
    d.Execute("prefs set Hint 0");
    ASSERT_EQ(d.Execute("press Hint_Btn"), "ok");
    d.Execute("wait 1");
    ASSERT_EQ(d.Execute("press Watch_Ads_Hint"), "ok");
    d.Execute("wait 10");
    s = State(d);
    EXPECT_EQ(s["prefs"]["Hint"], 1);
    const std::string rewarder = s["sandbox"]["presenter"]["history"].back()["network"];
    EXPECT_EQ(s["sandbox"]["presenter"]["history"].back()["format"], "rewarded");
    EXPECT_EQ(Tally(s, rewarder.c_str(), "rewarded", "rewards"), 1);
    events = json::parse(d.Execute("events"))["events"];
    const char* counter = rewarder == "G"   ? "RewardCounter"
                          : rewarder == "U" ? "URewardCounter"
                                            : "IRewardCounter";
    EXPECT_EQ(Count(events, counter), 1) << events.dump();
    d.Execute("wait 20");
    EXPECT_EQ(State(d)["prefs"]["Hint"], 1);
    ExpectNoAdShownTwice(State(d));
}

TEST(AdsScenario, AllFailProfileStillLoadsAndTheLevelIsPlayable) {
    driver::Driver d(WithProfile("all-fail.json"));
    d.Execute("net lan");
    const auto lines = BotLines(d, "bot play 1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]["result"] == "won" || lines[0]["result"] == "lost") << lines[0].dump();
    EXPECT_GT(lines[0]["pairs"].get<int>(), 0);
    json s = State(d);
    EXPECT_EQ(s["scene"], "main");
    for (const char* n : {"G", "U", "I"}) EXPECT_FALSE(s["ads"]["adapters"][n]["ready"]) << n;
    EXPECT_EQ(s["ads"]["Intersitial_Sequence"], "");
    EXPECT_TRUE(s["sandbox"]["presenter"]["history"].empty());
    // No start-up interstitial ever ends the start-up phase: loading ended by its fallback.
    EXPECT_FALSE(s["DDOL_Manager"]["isGameStart"]);
}

TEST(AdsScenario, FlakyNetworksOverTwentyLevelsNeverShowAnAdTwiceNorPayWithoutAReward) {
    driver::Driver d(WithProfile("flaky.json"));
    d.Execute("net lan");
    d.Execute("frames 2");  // past the first run's defaults
    d.Execute("prefs set Hint 0");
    d.Execute("prefs set Reset 0");
    const auto lines = BotLines(d, "bot play 20 accept");
    ASSERT_EQ(lines.size(), 20u) << lines.back().dump();
    int used = 0, accepted = 0;
    for (const json& line : lines) {
        used += line["hints"].get<int>() + line["shuffles"].get<int>();
        accepted += line["offersAccepted"].get<int>();
    }
    d.Execute("wait 20");
    const json s = State(d);
    ExpectNoAdShownTwice(s);
    int rewards = 0;
    for (const char* n : {"G", "U", "I"}) rewards += Tally(s, n, "rewarded", "rewards");
    const int paid = s["prefs"]["Hint"].get<int>() + s["prefs"]["Reset"].get<int>() + used;
    // Each reward event pays the flags its offer set (a skipped ad's flag waits for the next).
    EXPECT_LE(paid, 2 * rewards);
    EXPECT_GE(paid, rewards > 0 ? 1 : 0);
    if (rewards == 0) {
        EXPECT_EQ(paid, 0);
    }
    EXPECT_GT(accepted, 0);
}

// The phone pauses the app behind a full-screen ad: a 10 s interstitial after Retry costs the
// new level none of its time, and its end brings no app-open ad.
TEST(AdsScenario, AnInterstitialAfterRetryCostsTheNewLevelNoTime) {
    drivertest::TempFolder folder("retry-ad");
    const std::filesystem::path profile = folder / "ten-second-interstitials.json";
    std::ofstream(profile) << R"({"networks": {
        "G": {"interstitial": {"closeAfter": 10}}, "U": {"interstitial": {"closeAfter": 10}},
        "I": {"interstitial": {"closeAfter": 10}}}})";
    driver::DriverOptions o = WithProfile("default.json");
    o.sandbox = profile;
    driver::Driver d(o);
    d.Execute("net lan");
    for (int i = 0; i < 40 && !State(d)["DDOL_Manager"]["isGameStart"]; ++i) d.Execute("wait 1");
    ASSERT_TRUE(State(d)["DDOL_Manager"]["isGameStart"]) << "the start-up interstitial";
    d.Execute("scene main");
    d.Execute("wait 2");
    const float fullTime = State(d)["timer"]["timeleft1"].get<float>();
    d.Execute("wait " + std::to_string(fullTime + 1.5f));  // the countdown runs out
    json s = State(d);
    ASSERT_TRUE(std::find(s["panels"].begin(), s["panels"].end(), "Game_Over_Panel") !=
                s["panels"].end());
    d.Execute("wait 3");  // the level end's interstitial only counts (the skip)
    const std::size_t before = State(d)["sandbox"]["presenter"]["history"].size();

    ASSERT_EQ(d.Execute("press Retry_Btn"), "ok");
    auto onScreen = [&] { return !State(d)["sandbox"]["presenter"]["fullScreen"].empty(); };
    for (int i = 0; i < 300 && !onScreen(); ++i) d.Execute("frames 1");
    ASSERT_TRUE(onScreen());
    const json shown = State(d);
    for (int i = 0; i < 100 && onScreen(); ++i) d.Execute("frames 30");
    ASSERT_FALSE(onScreen());
    s = State(d);
    EXPECT_EQ(s["time"], shown["time"]) << "game time passed behind the ad";
    EXPECT_EQ(s["timer"]["timeLeft"], shown["timer"]["timeLeft"]);
    d.Execute("wait 1");
    s = State(d);
    EXPECT_EQ(s["scene"], "main");
    // The new level started 1.5 s after the press, the ad's load took its second: a few
    // seconds of the level gone at most, not the ad's ten.
    EXPECT_GT(s["timer"]["timeLeft"].get<float>(), fullTime - 3.0f)
        << "the new level's countdown ran behind the ad";
    const json& history = s["sandbox"]["presenter"]["history"];
    ASSERT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.back()["format"], "interstitial");
    d.Execute("wait 3");
    EXPECT_EQ(State(d)["sandbox"]["presenter"]["history"].size(), before + 1)
        << "an app-open ad followed the interstitial";
}

}  // namespace
