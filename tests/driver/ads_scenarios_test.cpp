// Whole runs with the shipped sandbox profiles: what a player gets, everything failing, and
// flaky networks, through the headless driver.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
