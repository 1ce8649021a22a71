// The "home" scene's loading manager on the headless back end, with a recording stand-in for
// the ad manager: the bar's steps, the three ways loading ends and their meeting, the cover,
// the scene start's banner and the home buttons' bounce.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Ads_Manager/AdsManager.h"
#include "Ads_Manager/StartingAds.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "game_fixture.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace {

using game_test::kFrame;
using game_test::RecordingAds;
using Strings = std::vector<std::string>;

struct HomeOptions {
    double frameStep = kFrame;
    bool recordAds = true;
    std::map<std::string, int> prefs = {};
    bool isLoading = false;  // as when the game screen sends the player back
    bool isBannerFirstTime = false;
};

// "home" loaded and its first frame run. The real ad objects never stay, so that the test
// alone says when the start-up phase is over.
class HomeScreen {
  public:
    explicit HomeScreen(const HomeOptions& o = {})
        : backend(o.frameStep), world(backend, engine::WorldConfig::Quiet()) {
        for (const auto& [key, value] : o.prefs) world.prefs().SetInt(key, value);
        SceneConfig config;
        config.storeHost = "https://store.test";
        RegisterHomeScene(world, config, PersistentServices{});
        world.RegisterScene("main", [](engine::World& w) { w.CreateObject("Main_Marker"); });
        world.LoadScene("home");
        if (auto* manager = world.FindObjectOfType<AdsManager>()) {
            loadingPanelShown = manager->loadingPanelShown;
            world.Destroy(manager->gameObject());
        }
        if (auto* loader = world.FindObjectOfType<StartingAds>())
            world.Destroy(loader->gameObject());
        ddol().IsLoading = o.isLoading;
        ddol().IsBannerFirstTime = o.isBannerFirstTime;
        if (o.recordAds) ads = std::make_unique<RecordingAds>(world);
        world.Step();
    }

    LoadingManager& manager() const { return *LoadingManager::instance; }
    DDOL_Manager& ddol() const { return *DDOL_Manager::Instance; }
    float bar() const { return manager().slider->value(); }
    double now() const { return world.time().time; }
    double StepUntil(const std::function<bool()>& done, double seconds = 20) {
        const double end = now() + seconds;
        while (!done() && now() < end) world.Step();
        return now();
    }
    Strings Shown() const {
        Strings out;
        const LoadingManager& m = manager();
        for (const auto& p : {m.Loading_Panel, m.Home_Panel, m.Privacy_Screen, m.Hint_Panel})
            if (p->activeSelf()) out.push_back(p->name());
        return out;
    }
    bool CoverShown() const { return manager().Back_Screen->gameObject().activeSelf(); }
    float CoverAlpha() const { return manager().Back_Screen->alpha; }
    std::size_t Banners() const {
        std::size_t n = 0;
        for (const auto& what : ads->What())
            if (what.rfind("banner", 0) == 0) ++n;
        return n;
    }
    bool Pending(const std::string& method) const {
        for (const auto& p : world.PendingInvokes())
            if (p.method == method) return true;
        return false;
    }

    engine::HeadlessBackend backend;
    engine::World world;
    std::unique_ptr<RecordingAds> ads;
    std::function<bool()> loadingPanelShown;  // the hook the scene gave the ad manager
};

// The bar's value after each of its steps, with the frame step kept out of the way.
std::vector<float> BarSteps(HomeScreen& s, int steps) {
    s.ddol().IsLoading = true;
    std::vector<float> values;
    float last = s.manager().t;
    const double end = s.now() + steps * 0.1 + 1;
    while (static_cast<int>(values.size()) < steps && s.now() < end) {
        s.world.Step();
        if (s.manager().t != last) {
            last = s.manager().t;
            values.push_back(s.bar());
        }
    }
    return values;
}

// The step (counted from 1) at which the bar's value first meets `reached`.
int FirstStep(const std::vector<float>& values, const std::function<bool(float)>& reached) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (reached(values[i])) return static_cast<int>(i) + 1;
    return -1;
}

TEST(LoadingBar, SinglePrecisionStepsReachEachMarkOnItsStep) {
    HomeScreen s;
    const std::vector<float> values = BarSteps(s, 130);
    ASSERT_EQ(values.size(), 130u);
    EXPECT_EQ(FirstStep(values, [](float v) { return v >= 0.1f; }), 20);
    EXPECT_EQ(FirstStep(values, [](float v) { return v > 0.2f; }), 46);
    EXPECT_LT(values[44], 0.2f);  // 25 steps of 0.004 stay just below 0.2
    EXPECT_GT(values[44], 0.199f);
    EXPECT_EQ(FirstStep(values, [](float v) { return v >= 0.78f; }), 104);
    EXPECT_EQ(FirstStep(values, [](float v) { return v >= 0.98f; }), 124);
    EXPECT_EQ(FirstStep(values, [](float v) { return v >= 1.0f; }), 126);
    // Past its maximum the bar shows full while t keeps growing.
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_GT(s.manager().t, 1.0f);
}

TEST(LoadingBar, StepsEveryEightyMillisecondsAndStopsAfter205) {
    HomeScreen s({.frameStep = 0.001});
    s.ddol().IsLoading = true;
    std::vector<double> at;
    float last = s.manager().t;
    while (s.now() < 205 * 0.08 + 2) {
        s.world.Step();
        if (s.manager().t != last) {
            last = s.manager().t;
            at.push_back(s.now());
        }
    }
    ASSERT_EQ(at.size(), 205u);
    for (std::size_t i = 1; i < at.size(); ++i) ASSERT_NEAR(at[i] - at[i - 1], 0.08, 0.0015) << i;
    EXPECT_EQ(s.world.RunningSequences(s.manager()), 0u);
}

TEST(LoadingBar, HaltsUnderTheNoConnectionPanelAndGoesOnAfterIt) {
    HomeScreen s;
    s.world.RunFor(1.0);
    s.backend.SetReachability(engine::Reachability::NotReachable);
    s.world.RunFor(0.2);
    ASSERT_TRUE(s.ddol().isPopup);
    const float held = s.manager().t;
    s.world.RunFor(5);
    EXPECT_EQ(s.manager().t, held);
    EXPECT_FALSE(s.ddol().IsLoading);
    s.backend.SetReachability(engine::Reachability::ReachableViaLocalAreaNetwork);
    s.world.RunFor(1.0);
    EXPECT_GT(s.manager().t, held);
}

// How the start-up phase ends in each case: nothing comes (the bar's fallback at 0.98), the
// ad manager's early end at 3.5 s, or the start-up interstitial closing after its requests.
TEST(LoadingEnd, FallbackAtTheFullBarEndsLoadingOnce) {
    HomeScreen s;
    const double full = s.StepUntil([&] { return s.manager().isLoadAnyway; });
    EXPECT_GE(s.bar(), 0.98f);
    EXPECT_TRUE(s.manager().IsSlider);
    EXPECT_FALSE(s.ddol().IsLoading);
    const double loaded = s.StepUntil([&] { return s.ddol().IsLoading; });
    EXPECT_NEAR(loaded - full, 0.2, kFrame + 1e-6);
    const float frozen = s.manager().t;
    s.world.RunFor(3);
    EXPECT_EQ(s.manager().t, frozen);
    EXPECT_FALSE(s.manager().isstart);
    EXPECT_EQ(s.Shown(), (Strings{"Home_Panel", "Privacy_Screen"}));
    EXPECT_EQ(s.ads->What(), Strings{"banner false false"});
}

TEST(LoadingEnd, EarlyEndOfTheStartUpPhaseEndsLoadingLongBeforeTheBarIsFull) {
    HomeScreen s({.prefs = {{"P", 1}}});
    s.world.RunFor(3.5);
    s.ddol().isGameStart = true;
    const double startUpOver = s.now();
    s.world.Step();
    EXPECT_TRUE(s.manager().isstart);
    EXPECT_TRUE(s.manager().IsSlider);
    const float frozen = s.manager().t;
    const double loaded = s.StepUntil([&] { return s.ddol().IsLoading; });
    EXPECT_NEAR(loaded - startUpOver, 0.35 + kFrame, kFrame + 1e-6);
    s.world.RunFor(2);
    EXPECT_EQ(s.manager().t, frozen);
    EXPECT_LT(s.bar(), 0.3f);
    EXPECT_FALSE(s.manager().isLoadAnyway);
    EXPECT_EQ(s.Shown(), Strings{"Home_Panel"});
    EXPECT_EQ(s.ads->What(), Strings{"banner true false"});
}

TEST(LoadingEnd, StartUpInterstitialIsAskedForOnEveryStepFrom078UntilTheStartUpIsOver) {
    HomeScreen s;
    s.ads->openInt = true;
    std::vector<float> barAtRequest;
    std::size_t seen = 0;
    while (s.ads->calls.size() < 4 && s.now() < 20) {
        s.world.Step();
        for (; seen < s.ads->calls.size(); ++seen) barAtRequest.push_back(s.bar());
    }
    ASSERT_EQ(s.ads->What(), Strings(4, "interstitial startup"));
    EXPECT_GE(barAtRequest[0], 0.78f);
    EXPECT_LT(barAtRequest[0], 0.79f);
    const auto times = s.ads->Times("interstitial startup");
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.08, 0.02);

    // The interstitial closes: loading ends 0.35 s later, and nothing more is asked for.
    s.ddol().isGameStart = true;
    const double closed = s.now();
    const double loaded = s.StepUntil([&] { return s.ddol().IsLoading; });
    EXPECT_NEAR(loaded - closed, 0.35 + kFrame, kFrame + 1e-6);
    s.world.RunFor(3);
    EXPECT_EQ(s.ads->What(),
              (Strings{"interstitial startup", "interstitial startup", "interstitial startup",
                       "interstitial startup", "banner false false"}));
    EXPECT_FALSE(s.manager().isLoadAnyway);
    EXPECT_EQ(s.Shown(), (Strings{"Home_Panel", "Privacy_Screen"}));
}

TEST(LoadingEnd, ARequestAtTheChainsLastTurnIsTheLastOne) {
    HomeScreen s;
    s.ads->openInt = true;
    s.ads->lastTurn = true;  // the request clears Open_Int
    s.StepUntil([&] { return !s.ads->calls.empty(); });
    s.world.RunFor(1);
    EXPECT_EQ(s.ads->What(), (Strings{"interstitial startup"}));
    // With no interstitial coming, the bar goes on and the fallback ends loading.
    s.StepUntil([&] { return s.ddol().IsLoading; });
    EXPECT_TRUE(s.ddol().IsLoading);
    EXPECT_TRUE(s.manager().isLoadAnyway);
}

// A press on the check box's caption ticks the box as a press on the box does, and Agree
// becomes usable.
TEST(PrivacyScreen, APressOnTheCheckBoxCaptionTicksIt) {
    HomeScreen s;
    s.StepUntil([&] { return s.manager().Privacy_Screen->activeSelf(); });
    ASSERT_TRUE(s.manager().Privacy_Screen->activeSelf());
    s.world.RunFor(1);
    engine::GameObject* caption = nullptr;
    for (engine::Transform* child : s.manager().toggle->transform().children())
        if (child->gameObject().name() == "Text") caption = &child->gameObject();
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(s.manager().Agree->interactable);
    // On the words, well right of the box.
    const engine::Rect box = s.manager().toggle->transform().WorldRect();
    const engine::Vec2 onWords{box.max.x + box.Size().x * 2, box.Center().y};
    ASSERT_TRUE(caption->transform().WorldRect().Contains(onWords));
    EXPECT_TRUE(s.world.PressAt(onWords).pressed);
    EXPECT_TRUE(s.manager().toggle->isOn());
    EXPECT_TRUE(s.manager().Agree->interactable);
}

// The fallback and the start-up phase's end in either order, this far apart: the end of
// loading runs once.
class LoadingEndsMeet : public ::testing::TestWithParam<double> {};

TEST_P(LoadingEndsMeet, TheEndOfLoadingRunsOnce) {
    HomeScreen s;
    s.StepUntil([&] { return s.manager().isLoadAnyway; });
    ASSERT_TRUE(s.Pending("LoadSceneAnyway"));
    s.world.RunFor(GetParam());
    s.ddol().isGameStart = true;
    s.world.RunFor(3);
    EXPECT_TRUE(s.ddol().IsLoading);
    EXPECT_EQ(s.Banners(), 1u) << "the end of loading ran " << s.Banners() << " times";
    EXPECT_EQ(s.manager().isstart, GetParam() < 0.2);
    EXPECT_EQ(s.Shown(), (Strings{"Home_Panel", "Privacy_Screen"}));
    EXPECT_FALSE(s.CoverShown());
}

INSTANTIATE_TEST_SUITE_P(SecondsApart, LoadingEndsMeet,
                         ::testing::Values(0.0, 0.1, 0.15, 0.25, 1.0));

TEST(LoadingEnd, WithoutAnAdManagerTheBarStillEndsLoading) {
    HomeScreen s({.recordAds = false});
    ASSERT_EQ(Ads_Interface::Current(), nullptr);
    s.StepUntil([&] { return s.ddol().IsLoading; });
    s.world.RunFor(0.2);
    EXPECT_EQ(s.Shown(), (Strings{"Home_Panel", "Privacy_Screen"}));
}

// At the end of loading the cover turns opaque after 0.1 s with the panels switching then, holds
// for 0.3 s and clears over 0.8 s.
TEST(LoadingCover, TurnsOpaqueAsThePanelsSwitchThenClearsOverEightTenths) {
    HomeScreen s({.frameStep = 0.005});
    const double ended = s.StepUntil([&] { return s.ddol().IsLoading; });
    double opaqueAt = -1, switchedAt = -1, clearingAt = -1, goneAt = -1;
    while (s.now() < ended + 2) {
        s.world.Step();
        const double at = s.now() - ended;
        if (opaqueAt < 0 && s.CoverShown() && s.CoverAlpha() == 1.0f) opaqueAt = at;
        if (switchedAt < 0 && !s.manager().Loading_Panel->activeSelf()) switchedAt = at;
        if (clearingAt < 0 && s.CoverShown() && s.CoverAlpha() < 1.0f) clearingAt = at;
        if (opaqueAt >= 0 && goneAt < 0 && !s.CoverShown()) goneAt = at;
    }
    EXPECT_NEAR(opaqueAt, 0.1, 0.011);
    EXPECT_NEAR(switchedAt, 0.1, 0.011);
    EXPECT_NEAR(clearingAt, 0.4, 0.016);
    EXPECT_NEAR(goneAt, 1.2, 0.021);
    EXPECT_EQ(s.CoverAlpha(), 0.0f);
}

// The scene's start: back from the game the home panel shows at once, and the banner comes
// back when the first interstitial of the run is over and consent was given.
struct StartCase {
    bool isLoading;
    bool isBannerFirstTime;
    int consent;
    Strings shown;
    Strings adCalls;
};

class HomeStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(HomeStart, ShowsItsPanelAndBannerAtOnce) {
    const StartCase& c = GetParam();
    HomeScreen s({.prefs = {{"P", c.consent}},
                  .isLoading = c.isLoading,
                  .isBannerFirstTime = c.isBannerFirstTime});
    EXPECT_EQ(s.Shown(), c.shown);
    EXPECT_EQ(s.ads->What(), c.adCalls);
    EXPECT_FALSE(s.CoverShown());
    s.world.RunFor(1);
    EXPECT_EQ(s.Shown(), c.shown);
    EXPECT_EQ(s.manager().t == 0.0f, c.isLoading);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HomeStart,
    ::testing::Values(StartCase{true, true, 1, {"Home_Panel"}, {"banner true false"}},
                      StartCase{true, true, 0, {"Home_Panel"}, {}},
                      StartCase{true, false, 1, {"Home_Panel"}, {}},
                      StartCase{false, false, 1, {"Loading_Panel"}, {}}));

// The home buttons bounce: each acts about 0.12 s after its press, and one whose IsResume is
// set restores normal speed at the press itself.
struct HomeButton {
    const char* name;
    std::function<void(HomeScreen&)> show;   // brings its panel up
    std::function<bool(HomeScreen&)> acted;  // its handler has run
};

std::vector<HomeButton> HomeButtons() {
    auto homePanel = [](HomeScreen& s) { s.manager().Home_Panel->SetActive(true); };
    return {
        {"PlayBtn", homePanel, [](HomeScreen& s) { return s.Pending("Wait_PlayBtn_Click"); }},
        {"RateBtn", homePanel, [](HomeScreen& s) { return s.Pending("Wait_RateBtn_Click"); }},
        {"Agree",
         [](HomeScreen& s) {
             s.manager().Privacy_Screen->SetActive(true);
             s.manager().toggle->SetIsOn(true);
         },
         [](HomeScreen& s) { return s.world.prefs().GetInt(Prefs_Keys::P) == 1; }},
        {"Back_btn", [](HomeScreen& s) { s.manager().Hint_Panel->SetActive(true); },
         [](HomeScreen& s) { return s.Pending("Wait_PlayBtn_Click"); }},
    };
}

TEST(HomeButtons, EachActsOneHundredTwentyMillisecondsAfterItsPressAndIsResumeWorksAtThePress) {
    for (const HomeButton& b : HomeButtons()) {
        for (const bool resume : {false, true}) {
            SCOPED_TRACE(std::string(b.name) + (resume ? " IsResume" : ""));
            HomeScreen s({.frameStep = 0.002, .prefs = {{"HintScreen", 1}}, .isLoading = true});
            b.show(s);
            s.world.Step();
            engine::GameObject* object = s.world.Find(b.name);
            ASSERT_NE(object, nullptr);
            auto* bounce = object->GetComponent<Itween_Manager>();
            ASSERT_NE(bounce, nullptr);
            bounce->IsResume = resume;
            s.world.time().timeScale = 0.5f;
            const double pressed = s.now();
            const engine::PressResult r = s.world.PressAt(object->transform().WorldRect().Center());
            ASSERT_TRUE(r.pressed) << (r.hit ? r.hit->name() : "nothing");
            EXPECT_EQ(s.world.time().timeScale, resume ? 1.0f : 0.5f);
            EXPECT_FALSE(b.acted(s));
            s.world.time().timeScale = 1;
            const double acted = s.StepUntil([&] { return b.acted(s); }, 1);
            ASSERT_TRUE(b.acted(s));
            EXPECT_GE(acted - pressed, 0.12 - 1e-6);
            EXPECT_LE(acted - pressed, 0.12 + 0.005);
        }
    }
}

}  // namespace

namespace {

// The scene gives the ad manager a hook onto the live loading screen: up while the loading panel
// shows, down once loading has ended and when the screen is gone.
TEST(LoadingPanelHook, TheAdManagerSeesTheLoadingPanelOnlyWhileItIsUp) {
    HomeScreen s;
    ASSERT_TRUE(s.loadingPanelShown);
    EXPECT_TRUE(s.loadingPanelShown());
    s.StepUntil([&] { return s.ddol().IsLoading; });
    s.world.RunFor(0.2);
    EXPECT_FALSE(s.loadingPanelShown());
    s.world.LoadScene("main");
    s.world.Step();
    ASSERT_NE(s.world.Find("Main_Marker"), nullptr);
    EXPECT_FALSE(s.loadingPanelShown());
}

}  // namespace
