// What a player gets from the ads around the app's pauses: a full-screen ad pauses the app, and
// so does the platform when it sends the app away. Each case is a run a player could make
// through the headless driver, with what it must give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/driver/Driver.h"
#include "tests/driver/driver_test_support.h"

using nlohmann::json;

namespace {

// How many full-screen ads of a format the presenter showed, over every network.
int Shown(const json& state, const char* format) {
    int n = 0;
    for (const auto& [network, formats] : state["sandbox"]["presenter"]["shown"].items())
        n += formats.value(format, 0);
    return n;
}

// Answers of the sandbox networks so far, over every network and full-screen format.
int Answers(const json& state) {
    int n = 0;
    for (const auto& [network, formats] : state["sandbox"]["tally"].items())
        for (const char* format : {"interstitial", "rewarded", "appOpen"})
            if (formats.contains(format))
                for (const char* what : {"fills", "loadFailures", "closes", "rewards"})
                    n += formats[format].value(what, 0);
    return n;
}

struct PlayerRun {
    drivertest::TempFolder folder;
    std::filesystem::path settings;
    driver::Driver driver;
    std::string log;

    static driver::DriverOptions Options(const std::filesystem::path& folder, bool interstitialDoc,
                                         const std::string& scene) {
        driver::DriverOptions o;
        o.seed = 3;
        o.scene = scene;
        o.dataFolder = folder / "data";
        o.settings = drivertest::OfflineSettings();
        if (interstitialDoc) {
            // The shipped document with no start-up interstitial, AdMob twice then Unity Ads,
            // and an interstitial at every chance.
            std::filesystem::create_directories(folder);
            json doc = json::parse(
                std::ifstream(std::filesystem::path(FLITTER_CONFIG_DIR) / "ads_default.json"));
            doc["AdsSequence"]["Open_Int"] = false;
            doc["AdsSequence"]["Interstitial_Sequence"] = "GGU";
            doc["AdsSequence"]["Interstitial_Skip"] = 0;
            std::ofstream(folder / "ads.json") << doc.dump();
            std::ofstream(folder / "settings.json") << json{
                {"adConfigUrl", "http://127.0.0.1:9/ads.json"},
                {"adDefaultConfig",
                 (folder / "ads.json").string()}}.dump();
            o.settings = folder / "settings.json";
        }
        return o;
    }

    PlayerRun(const std::string& name, bool interstitialDoc, const std::string& scene)
        : folder(name), driver(Options(folder.path(), interstitialDoc, scene)) {}

    void Do(const std::vector<std::string>& commands) {
        for (const std::string& c : commands) {
            ASSERT_EQ(driver.Execute(c), "ok") << c;
            Keep();
        }
    }
    void Keep() {
        const json taken = json::parse(driver.Execute("log"));
        for (const json& line : taken["lines"]) log += line["text"].get<std::string>() + "\n";
    }
    json State() { return json::parse(driver.Execute("state")); }
    int Pref(const char* key) { return std::stoi(driver.Execute(std::string("prefs get ") + key)); }
};

struct Case {
    const char* name;
    std::vector<std::string> commands;
    bool interstitialDoc = false;  // else the shipped document
    const char* scene = "main";
    // Sent away by the platform after the commands: nothing may load, show or pay until the
    // resume, which the case's ads then wait for.
    bool sentAway = false;
    int hint = 0, reset = 0;  // stored counts at the end (-1: the home screen's own)
    int interstitials = 0, rewarded = 0, appOpens = 0;
    const char* neverLogged = nullptr;
};

const std::vector<std::string> kNoAids = {"prefs set Hint 0", "prefs set Reset 0"};

std::vector<std::string> TwoOffers(const char* apart) {
    return {"wait 5",
            "press Hint_Btn",
            "wait 1",
            "press Watch_Ads_Hint",
            std::string("wait ") + apart,
            "press Reset_Btn",
            "wait 1",
            "press Watch_Ads_Reset",
            "wait 8"};
}
std::vector<std::string> TwoBackKeys(const char* apart) {
    return {"wait 5",    "back down",         "back up",
            "wait 1.5",  "press Exit_No_Btn", std::string("wait ") + apart,
            "back down", "back up",           "wait 8"};
}

const Case kCases[] = {
    {.name = "a rewarded offer taken 4 s after another ad ended is shown and pays",
     .commands = TwoOffers("4"),
     .hint = 1,
     .reset = 1,
     .rewarded = 2,
     .neverLogged = "No rewarded ad showed within the loader's time"},
    {.name = "the same offers 2.5 s apart",
     .commands = TwoOffers("2.5"),
     .hint = 1,
     .reset = 1,
     .rewarded = 2,
     .neverLogged = "No rewarded ad showed within the loader's time"},
    {.name = "an interstitial asked for 3.8 s after another ended is shown",
     .commands = TwoBackKeys("3.8"),
     .interstitialDoc = true,
     .interstitials = 2},
    {.name = "the same 3.3 s after",
     .commands = TwoBackKeys("3.3"),
     .interstitialDoc = true,
     .interstitials = 2},
    {.name = "a rewarded ad asked for just before the app is sent away plays after its return",
     .commands = {"wait 5", "press Hint_Btn", "wait 1", "press Watch_Ads_Hint", "frames 12"},
     .sentAway = true,
     .hint = 1,
     .rewarded = 1},
    {.name = "an interstitial asked for just before the app is sent away shows after its return",
     .commands = {"wait 5", "back down", "back up", "frames 12"},
     .interstitialDoc = true,
     .sentAway = true,
     .interstitials = 1},
    {.name = "only the returns from the background bring app-open ads, not their own ends",
     .commands = {"wait 15", "app pause", "frames 10", "app resume", "wait 12", "app pause",
                  "frames 10", "app resume", "wait 12"},
     .scene = "home",
     .hint = -1,
     .interstitials = 1,  // the start-up interstitial
     .appOpens = 2,
     .neverLogged = "App open ad is not ready yet."},
};

TEST(AdPauses, WhatThePlayerGetsAroundThePauses) {
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PlayerRun run("ad-pauses-" + std::to_string(index++), c.interstitialDoc, c.scene);
        run.Do(kNoAids);
        run.Do(c.commands);
        if (c.sentAway) {
            const json before = run.State();
            run.Do({"app pause", "frames 480"});
            const json away = run.State();
            EXPECT_EQ(away["sandbox"]["presenter"]["fullScreen"].size(), 0u)
                << "an ad is on the screen of an app in the background";
            EXPECT_EQ(Shown(away, "interstitial") + Shown(away, "rewarded"),
                      Shown(before, "interstitial") + Shown(before, "rewarded"));
            EXPECT_EQ(Answers(away), Answers(before)) << "a network answered in the background";
            EXPECT_EQ(run.Pref("Hint"), 0) << "paid in the background";
            run.Do({"app resume", "wait 10"});
        }
        const json s = run.State();
        if (c.hint >= 0) {
            EXPECT_EQ(run.Pref("Hint"), c.hint);
            EXPECT_EQ(run.Pref("Reset"), c.reset);
        }
        EXPECT_EQ(Shown(s, "interstitial"), c.interstitials);
        EXPECT_EQ(Shown(s, "rewarded"), c.rewarded);
        EXPECT_EQ(Shown(s, "appOpen"), c.appOpens);
        if (c.neverLogged) {
            EXPECT_EQ(run.log.find(c.neverLogged), std::string::npos) << run.log;
        }
        EXPECT_TRUE(s["sandbox"]["presenter"]["fullScreen"].empty());
    }
}

// The run ends while the game's AdMob start-up interstitial is on the headless presenter: the
// sandbox, which outlives the app's world, lets go of the pause it held without touching the
// world that has gone (the sanitizer build tells).
TEST(AdPauses, ARunEndingUnderAFullScreenAdEndsCleanly) {
    auto run = std::make_unique<PlayerRun>("ends-under-an-ad", false, "home");
    ASSERT_EQ(run->driver.Execute("net lan"), "ok");
    for (int i = 0; i < 60 && run->State()["sandbox"]["presenter"]["fullScreen"].empty(); ++i)
        ASSERT_EQ(run->driver.Execute("frames 30"), "ok");
    const json s = run->State();
    ASSERT_EQ(s["sandbox"]["presenter"]["fullScreen"].size(), 1u);
    EXPECT_EQ(s["sandbox"]["presenter"]["fullScreen"][0]["network"], "G");
    EXPECT_TRUE(run->driver.world().application().isPaused);
    run.reset();
}

}  // namespace
