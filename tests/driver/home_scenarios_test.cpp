// The home scene through the headless driver, as a player walks it: the first run from the
// loading bar to the game, later runs on the same data folder, coming back from the game,
// a cold start without a network, and the Rate button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/Driver.h"
#include "tests/driver/driver_test_support.h"

using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBounce =
    0.12;  // a bouncing button acts this long after the press (or a frame more)

using drivertest::Contains;
using drivertest::Json;
using drivertest::TempFolder;

driver::DriverOptions Options(const std::filesystem::path& data, bool adsFail = true) {
    driver::DriverOptions o;
    o.seed = 3;
    // Off the network, and every ad network failing: with no network adapter ready the loading
    // ends by the bar (the fallback), never by a start-up ad, whose time the bar does not count.
    o.settings = drivertest::OfflineSettings();
    if (adsFail)
        o.sandbox = std::filesystem::path(FLITTER_CONFIG_DIR) / "sandbox" / "all-fail.json";
    o.dataFolder = data;
    return o;  // starts on "home" by default
}

json Shown(driver::Driver& d) {
    return Json(d, "state")["LoadingManager"]["shown"];
}

// Steps until the loading sequence has ended (at most `seconds`); returns the game time then.
double UntilLoaded(driver::Driver& d, double seconds = 20) {
    const double end = d.world().time().time + seconds;
    while (d.world().time().time < end &&
           !Json(d, "state")["DDOL_Manager"]["IsLoading"].get<bool>())
        d.Execute("frames 1");
    return d.world().time().time;
}

// The pending delayed call of this name, as `state` lists it.
std::optional<double> DueAt(driver::Driver& d, const std::string& method) {
    const json state = Json(d, "state");
    for (const auto& p : state["invokes"])
        if (p["method"] == method) return p["dueAt"].get<double>();
    return std::nullopt;
}

// Presses a bouncing button and steps until its action has scheduled `method`; returns how long
// after the press that was, and the call's due time.
std::pair<double, double> PressUntilScheduled(driver::Driver& d, const std::string& button,
                                              const std::string& method) {
    const double pressedAt = d.world().time().time;
    EXPECT_EQ(d.Execute("press " + button), "ok");
    std::optional<double> due;
    for (int i = 0; i < 60 && !(due = DueAt(d, method)); ++i) d.Execute("frames 1");
    EXPECT_TRUE(due.has_value()) << method << " after " << button;
    return {d.world().time().time - pressedAt, due.value_or(0)};
}

TEST(HomeScenario, AFreshInstallWalksTheFirstRunAndALaterRunSkipsWhatIsDone) {
    TempFolder data("first-run");
    {
        driver::Driver d(Options(data / "data"));
        d.Execute("frames 1");
        json s = Json(d, "state");
        EXPECT_EQ(s["scene"], "home");
        EXPECT_EQ(s["LoadingManager"]["shown"], json::array({"Loading_Panel"}));
        EXPECT_EQ(s["prefs"]["P"], 0);
        EXPECT_EQ(s["prefs"]["HintScreen"], 0);
        d.Execute("wait 2");
        s = Json(d, "state");
        const float early = s["LoadingManager"]["slider"].get<float>();
        EXPECT_GT(early, 0.05f);
        EXPECT_LT(early, 0.2f);
        EXPECT_FALSE(Contains(Json(d, "buttons"), "PlayBtn"));

        // No ad network is ready here, so the bar ends the loading: at 0.98, 0.2 s later.
        const double loadedAt = UntilLoaded(d);
        EXPECT_GT(loadedAt, 10.0);
        EXPECT_LT(loadedAt, 11.0);
        s = Json(d, "state");
        EXPECT_TRUE(s["LoadingManager"]["isLoadAnyway"].get<bool>());
        EXPECT_FALSE(s["LoadingManager"]["isstart"].get<bool>());
        EXPECT_FALSE(s["DDOL_Manager"]["isGameStart"].get<bool>());
        d.Execute("wait 0.2");

        // The home panel with the privacy screen over it: only the check box can be pressed.
        EXPECT_EQ(Shown(d), json::array({"Home_Panel", "Privacy_Screen"}));
        EXPECT_EQ(Json(d, "buttons"), json::array({"toggle"}));
        EXPECT_EQ(d.Execute("press PlayBtn").rfind("error: PlayBtn is covered by", 0), 0u);
        EXPECT_EQ(d.Execute("press Agree"), "error: Agree is not interactable");
        for (bool ticked : {true, false, true}) {
            EXPECT_EQ(d.Execute("press toggle"), "ok");
            s = Json(d, "state");
            EXPECT_EQ(s["LoadingManager"]["toggle"], ticked);
            EXPECT_EQ(s["LoadingManager"]["Agree"], ticked);
            EXPECT_EQ(Contains(Json(d, "buttons"), "Agree"), ticked);
        }
        EXPECT_EQ(d.Execute("press Agree"), "ok");
        d.Execute("wait 0.3");
        EXPECT_EQ(Json(d, "prefs dump")["P"], 1);
        EXPECT_EQ(Shown(d), json::array({"Home_Panel"}));
        EXPECT_EQ(Json(d, "buttons"), json::array({"PlayBtn", "RateBtn"}));

        // The first Play shows the hint screen once; its button loads the game 0.3 s later.
        EXPECT_EQ(d.Execute("press PlayBtn"), "ok");
        d.Execute("wait 0.5");
        s = Json(d, "state");
        EXPECT_EQ(s["prefs"]["HintScreen"], 1);
        EXPECT_TRUE(Contains(s["LoadingManager"]["shown"], "Hint_Panel"));
        EXPECT_FALSE(Contains(s["LoadingManager"]["shown"], "Home_Panel"));
        EXPECT_EQ(s["scene"], "home");
        auto [acted, due] = PressUntilScheduled(d, "Back_btn", "Wait_PlayBtn_Click");
        EXPECT_GE(acted, kBounce - 1e-9);
        EXPECT_LE(acted, kBounce + 2 * kFrame);
        EXPECT_NEAR(due - d.world().time().time, 0.3, 1e-6);
        while (d.world().time().time < due - 1e-9) {
            EXPECT_EQ(Json(d, "state")["scene"], "home");
            d.Execute("frames 1");
        }
        d.Execute("frames 1");
        EXPECT_EQ(Json(d, "state")["scene"], "main");
    }

    // A later run on the same data folder: no privacy screen, no hint screen.
    driver::Driver d(Options(data / "data"));
    UntilLoaded(d);
    d.Execute("wait 0.2");
    EXPECT_EQ(Shown(d), json::array({"Home_Panel"}));
    auto [acted, due] = PressUntilScheduled(d, "PlayBtn", "Wait_PlayBtn_Click");
    EXPECT_LE(acted, kBounce + 2 * kFrame);
    EXPECT_NEAR(due - d.world().time().time, 0.3, 1e-6);
    d.Execute("wait 0.35");
    json s = Json(d, "state");
    EXPECT_EQ(s["scene"], "main");
    EXPECT_EQ(s["prefs"]["HintScreen"], 1);
}

// A fresh install's loading through `state`, frame by frame: the bar's steps reach their marks
// on their steps and stop at 0.98; the end follows 0.2 s later, and the cover turns opaque 0.1 s
// after that end starts, holds, and is gone 0.8 s after it starts to clear.
TEST(HomeScenario, TheBarsStepsAndTheCoverAtTheEndOfLoading) {
    TempFolder data("bar");
    driver::Driver d(Options(data / "data"));
    std::vector<float> steps;
    std::vector<double> stepAt;
    float last = 0;
    double frozenAt = -1;
    while (d.world().time().time < 20) {
        d.Execute("frames 1");
        const json s = Json(d, "state");
        const json& m = s["LoadingManager"];
        if (m["t"].get<float>() != last) {
            last = m["t"].get<float>();
            steps.push_back(m["slider"].get<float>());
            stepAt.push_back(d.world().time().time);
        }
        if (frozenAt < 0 && m["IsSlider"].get<bool>()) {
            frozenAt = d.world().time().time;
            EXPECT_TRUE(m["isLoadAnyway"].get<bool>());
            EXPECT_FALSE(m["isstart"].get<bool>());
        }
        if (s["DDOL_Manager"]["IsLoading"].get<bool>()) break;
    }
    const double ended = d.world().time().time;
    auto first = [&](auto reached) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (reached(steps[i])) return static_cast<int>(i) + 1;
        return -1;
    };
    EXPECT_EQ(first([](float v) { return v >= 0.1f; }), 20);
    EXPECT_EQ(first([](float v) { return v > 0.2f; }), 46);
    EXPECT_EQ(first([](float v) { return v >= 0.78f; }), 104);
    EXPECT_EQ(first([](float v) { return v >= 0.98f; }), 124);
    ASSERT_EQ(steps.size(), 124u);  // frozen from then on
    EXPECT_NEAR(frozenAt, stepAt.back(), kFrame + 1e-9);
    EXPECT_NEAR(ended - frozenAt, 0.2, kFrame + 1e-9);
    // About 0.08 s a step (whole frames of 1/60 s).
    EXPECT_NEAR((stepAt.back() - stepAt.front()) / 123, 0.08, 0.01);

    double opaqueAt = -1, switchedAt = -1, clearingAt = -1, goneAt = -1;
    while (d.world().time().time < ended + 2) {
        d.Execute("frames 1");
        const json m = Json(d, "state")["LoadingManager"];
        const double at = d.world().time().time - ended;
        const json& cover = m["Back_Screen"];
        if (opaqueAt < 0 && cover == 1.0f) opaqueAt = at;
        if (switchedAt < 0 && m["shown"] == json::array({"Home_Panel", "Privacy_Screen"}))
            switchedAt = at;
        if (opaqueAt >= 0 && clearingAt < 0 && cover.is_number() && cover.get<float>() < 1.0f)
            clearingAt = at;
        if (opaqueAt >= 0 && goneAt < 0 && cover.is_null()) goneAt = at;
    }
    EXPECT_NEAR(opaqueAt, 0.1, kFrame + 1e-9);
    EXPECT_NEAR(switchedAt, 0.1, kFrame + 1e-9);
    EXPECT_NEAR(clearingAt, 0.4, 2 * kFrame + 1e-9);
    EXPECT_NEAR(goneAt, 1.2, 2 * kFrame + 1e-9);
}

TEST(HomeScenario, BackFromTheGameTheHomePanelShowsAtOnce) {
    TempFolder data("back");
    driver::Driver d(Options(data / "data"));
    d.Execute("prefs set P 1");
    d.Execute("prefs set HintScreen 1");
    UntilLoaded(d);
    d.Execute("wait 0.5");
    ASSERT_EQ(d.Execute("press PlayBtn"), "ok");
    d.Execute("wait 1.5");
    ASSERT_EQ(Json(d, "state")["scene"], "main");
    ASSERT_EQ(d.Execute("press Pause_Btn"), "ok");
    d.Execute("wait 1");
    ASSERT_EQ(d.Execute("press Home_Btn"), "ok");
    for (int i = 0; i < 200 && Json(d, "state")["scene"] != "home"; ++i) d.Execute("frames 1");
    ASSERT_EQ(Json(d, "state")["scene"], "home");

    // From the first frame on: the home panel, no bar moving, no cover.
    for (int i = 0; i < 90; ++i) {
        d.Execute("frames 1");
        const json m = Json(d, "state")["LoadingManager"];
        ASSERT_EQ(m["shown"], json::array({"Home_Panel"})) << "frame " << i;
        ASSERT_EQ(m["t"], 0.0f);
    }
    EXPECT_TRUE(Contains(Json(d, "buttons"), "PlayBtn"));
}

TEST(HomeScenario, OfflineAtColdStartTheBarWaitsForTheConnection) {
    TempFolder data("offline");
    driver::Driver d(Options(data / "data"));
    EXPECT_EQ(d.Execute("net none"), "ok");
    d.Execute("wait 30");
    json s = Json(d, "state");
    EXPECT_EQ(s["LoadingManager"]["t"], 0.0f);
    EXPECT_EQ(s["LoadingManager"]["slider"], 0.0f);
    EXPECT_FALSE(s["DDOL_Manager"]["IsLoading"].get<bool>());
    EXPECT_TRUE(s["DDOL_Manager"]["isPopup"].get<bool>());
    EXPECT_TRUE(Contains(s["panels"], "Internet_Panel"));
    EXPECT_TRUE(Contains(s["panels"], "Loading_Panel"));

    d.Execute("net lan");
    d.Execute("wait 2");
    s = Json(d, "state");
    EXPECT_GT(s["LoadingManager"]["t"].get<float>(), 0.05f);
    EXPECT_FALSE(Contains(s["panels"], "Internet_Panel"));
    const double loadedAt = UntilLoaded(d);
    EXPECT_TRUE(Json(d, "state")["DDOL_Manager"]["IsLoading"].get<bool>());
    EXPECT_LT(loadedAt, 30 + 11.0);
}

TEST(HomeScenario, RateOpensTheStorePageAndLetsAppOpenAdsBackTwoSecondsLater) {
    TempFolder data("rate");
    driver::Driver d(Options(data / "data"));
    d.Execute("prefs set P 1");
    UntilLoaded(d);
    d.Execute("wait 0.5");
    auto [acted, due] = PressUntilScheduled(d, "RateBtn", "Wait_RateBtn_Click");
    EXPECT_LE(acted, kBounce + 2 * kFrame);
    EXPECT_TRUE(Json(d, "state")["ads"]["isAdShowing"].get<bool>());
    EXPECT_TRUE(d.world().application().openedUrls.empty());
    while (d.world().time().time < due - 1e-9) d.Execute("frames 1");
    d.Execute("frames 1");
    ASSERT_EQ(d.world().application().openedUrls,
              std::vector<std::string>{
                  "https://store.flitter.example/store/apps/details?id=com.flitter.butterfly"});
    const double openedAt = d.world().time().time;
    while (Json(d, "state")["ads"]["isAdShowing"].get<bool>() &&
           d.world().time().time < openedAt + 5)
        d.Execute("frames 1");
    EXPECT_NEAR(d.world().time().time - openedAt, 2.0, 2 * kFrame);
    EXPECT_EQ(Json(d, "state")["scene"], "home");
}

// Leaving home before Rate's 2 s hold ends (before the page opens, or after) does not keep
// isAdShowing set for the rest of the run, which would keep every app-open ad away.
TEST(HomeScenario, LeavingHomeSoonAfterRateReleasesTheAppOpenHold) {
    for (const char* leaveAfter : {"0.2", "1.0"}) {
        SCOPED_TRACE(leaveAfter);
        TempFolder data("rate-leave");
        driver::Driver d(Options(data / "data", /*adsFail=*/false));
        d.Execute("prefs set P 1");
        d.Execute("prefs set HintScreen 1");
        UntilLoaded(d);
        // The start-up interstitial over and its own hold on app-open ads gone.
        for (int i = 0; i < 30 && Json(d, "state")["ads"]["isAdShowing"].get<bool>(); ++i)
            d.Execute("wait 1");
        ASSERT_FALSE(Json(d, "state")["ads"]["isAdShowing"].get<bool>());
        ASSERT_EQ(d.Execute("press RateBtn"), "ok");
        d.Execute(std::string("wait ") + leaveAfter);
        ASSERT_EQ(d.Execute("press PlayBtn"), "ok");
        d.Execute("wait 5");
        const json s = Json(d, "state");
        EXPECT_EQ(s["scene"], "main");
        EXPECT_FALSE(s["ads"]["isAdShowing"].get<bool>());
    }
}

// The first run as the README spells it out, command by command.
TEST(HomeScenario, TheFirstRunAsTheReadmeTellsItReachesTheGame) {
    TempFolder data("readme");
    driver::Driver d(Options(data / "data"));
    for (const char* command : {"wait 11", "press toggle", "press Agree", "wait 0.2",
                                "press PlayBtn", "wait 0.5", "press Back_btn", "wait 0.5"})
        ASSERT_EQ(d.Execute(command), "ok") << command;
    EXPECT_EQ(Json(d, "state")["scene"], "main");
}

// The bot walks a fresh install's first run by itself, as scripts/play has it do.
TEST(HomeScenario, TheBotGetsFromAFreshInstallToAWonLevel) {
    TempFolder data("bot");
    driver::Driver d(Options(data / "data"));
    json line = json::parse(d.Execute("bot play 1"), nullptr, false);
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["result"], "won") << line.dump();
    json prefs = Json(d, "prefs dump");
    EXPECT_EQ(prefs["P"], 1);
    EXPECT_EQ(prefs["HintScreen"], 1);
}

}  // namespace
