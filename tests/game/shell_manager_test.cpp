// The persistent app manager as the "home" scene builds it: one instance for the run, the
// connectivity watch, the back key and the exit confirmation, and the late service start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Timer.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "game/game_fixture.h"
#include "scenes/Persistent.h"

using namespace engine;

namespace {

using game_test::Clip;
// Stands in for the ad manager. Made after the scene is built, it takes the place of the real
// manager that the persistent objects include.
using game_test::RecordingAds;

struct ShellFixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0};
    World world{backend, WorldConfig::Quiet()};
    // Shared ownership lets the fixture hand the same service objects to the scene and still read
    // their records after the manager has used them.
    std::shared_ptr<services::SandboxPushService> push =
        std::make_shared<services::SandboxPushService>();
    std::shared_ptr<services::SandboxAnalyticsService> analytics =
        std::make_shared<services::SandboxAnalyticsService>();
    SceneConfig config;

    ShellFixture() {
        auto clips = std::make_shared<ShellClips>();
        clips->music = Clip("music");
        clips->Btnclick = Clip("Btnclick");
        config.shellClips = clips;
        config.pushAppId = "5f1c2b7e-8d3a-4c6f-9b2e-7a4d1e0c3f91";
        // The scene function runs at each load, so loading "home" twice builds a second set of
        // persistent objects. It reads config through `this` at that moment.
        world.RegisterScene("home", [this](World& w) {
            BuildPersistent(w, config, {push, analytics, {}, {}, {}});
        });
        // A single named object is enough to tell that the load took place.
        world.RegisterScene("main", [](World& w) { w.CreateObject("Board"); });
    }

    // The function returns a value, so gtest's ASSERT macros cannot be used here. EXPECT reports a
    // null Instance but does not stop the dereference, so call this only once a manager exists.
    DDOL_Manager& Manager() {
        EXPECT_NE(DDOL_Manager::Instance, nullptr);
        return *DDOL_Manager::Instance;
    }
    GameObject& ExitPanel() { return *Manager().Exit_Panel; }
    // The opacity belongs to the CanvasGroup on the panel's first child. The panel itself carries
    // the backdrop image.
    float ExitOpacity() {
        return ExitPanel().transform().GetChild(0).gameObject().GetComponent<CanvasGroup>()->alpha;
    }
    // The path is relative to the exit panel. An unknown path fails the test and yields the
    // origin, so a press at the returned point would miss the button meant.
    Vec2 ScreenPoint(const char* path) {
        Transform* t = ExitPanel().transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        Vec3 p = t ? t->position() : Vec3{};
        return {p.x, p.y};
    }
    // Runs frames + 1 steps, the last with the key up. Each held frame starts its own fade-in, so
    // 1 stands for a single short press.
    void HoldBack(int frames) {
        backend.SetBackKey(true);
        world.RunFrames(frames);
        backend.SetBackKey(false);
        world.Step();
    }
    // Steps up to the last frame before `t` seconds of game time.
    void RunUntilJustBefore(double t) {
        while (world.time().time + backend.frameStep() < t - 1e-9) world.Step();
    }
    // Take also empties the log, so a call whose result is ignored serves to discard earlier
    // sounds.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& s : backend.audio().Take()) out.push_back(s.clip);
        return out;
    }
};

TEST_F(ShellFixture, StartsWithTheExitPanelFadedOutWhateverTheSceneLeftIt) {
    world.LoadScene("home");
    GameObject* root = world.Find("DDOL_Manager");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<DDOL_Manager>(), DDOL_Manager::Instance);
    EXPECT_TRUE(root->persistent());
    EXPECT_FALSE(Manager().Internet_Panel->activeSelf());
    EXPECT_FALSE(Manager().appMetrica->enabled());
    ASSERT_NE(MusicBase::Instance, nullptr);
    ASSERT_NE(SoundBase::Instance, nullptr);
    EXPECT_EQ(&MusicBase::Instance->gameObject().transform(), root->transform().Find("Music"));

    ExitPanel().SetActive(true);
    ExitPanel().transform().GetChild(0).gameObject().GetComponent<CanvasGroup>()->alpha = 1;
    // The fade waits 0.3 s and then needs about 0.33 s, ending near 0.63 s. At 0.55 s the panel
    // must still be up, and 0.15 s later, at 0.70 s, it must be gone.
    world.RunFor(0.55);
    EXPECT_TRUE(ExitPanel().activeSelf());
    world.RunFor(0.15);
    EXPECT_FALSE(ExitPanel().activeSelf());
    EXPECT_FLOAT_EQ(ExitOpacity(), 0.0f);
    EXPECT_EQ(ExitPanel().GetComponent<Image>()->color, (Color{0, 0, 0, 0}));
}

TEST_F(ShellFixture, BuiltOutsideASceneTheAnalyticsComponentStillWaits) {
    // Calling the builder directly, with no scene load around it, must still leave the analytics
    // component disabled until its late start.
    GameObject& root = BuildPersistent(world, config, {push, analytics, {}, {}, {}});
    EXPECT_EQ(root.GetComponent<DDOL_Manager>(), DDOL_Manager::Instance);
    EXPECT_TRUE(root.persistent());
    world.RunFrames(2);
    EXPECT_FALSE(analytics->activated());
    EXPECT_FALSE(Manager().appMetrica->enabled());
    // Survives a scene load.
    world.LoadScene("main");
    // The reference to root stays usable after the load because the object is persistent.
    EXPECT_EQ(DDOL_Manager::Instance, root.GetComponent<DDOL_Manager>());
    EXPECT_NE(world.Find("DDOL_Manager"), nullptr);
}

TEST_F(ShellFixture, ALaterCopyRemovesItselfAndTheFirstKeepsItsFlagsAndSequencesAcrossLoads) {
    world.LoadScene("home");
    world.Step();
    DDOL_Manager* first = DDOL_Manager::Instance;
    MusicBase* music = MusicBase::Instance;
    // Set by hand, so a manager that replaced the first one could not show the same three values.
    first->isGameStart = true;
    first->IsLoading = true;
    first->IsBannerFirstTime = true;
    // Lets the start-up fade-out finish, as it would otherwise hide the panel that the back key is
    // about to open.
    world.RunFor(1.0);

    // The back key starts a fade-in on the manager's own timeline; a scene load does not end it.
    HoldBack(1);
    world.LoadScene("main");
    ASSERT_NE(world.Find("Board"), nullptr);
    world.RunFor(0.35);
    EXPECT_TRUE(ExitPanel().activeSelf());
    EXPECT_GT(ExitOpacity(), 0.0f);

    world.LoadScene("home");
    EXPECT_EQ(DDOL_Manager::Instance, first);
    EXPECT_EQ(MusicBase::Instance, music);
    // The copy has already lost to the first manager when LoadScene returns, but it may leave the
    // world only with the next frame, so the roots are counted after this step.
    world.Step();
    // Instance alone would not reveal a leftover copy, so the root objects are counted by name.
    int managers = 0;
    for (GameObject* r : world.Roots())
        if (r->name() == "DDOL_Manager") ++managers;
    EXPECT_EQ(managers, 1);
    EXPECT_TRUE(first->isGameStart && first->IsLoading && first->IsBannerFirstTime);
    EXPECT_FALSE(first->isPopup);
    ASSERT_EQ(backend.audio().Loops().size(), 1u);  // the copy's music never started
    world.RunFor(1.0);
    EXPECT_FLOAT_EQ(ExitOpacity(), 1.0f);

    // The first manager's service start still runs, once.
    world.RunFor(60.0);
    // Roughly 62.4 s have passed since the first start, beyond the 60 s of push but short of the
    // 70 s of analytics. The next ten seconds cross that second mark. Had the copy kept its own
    // service start, the records could hold more than one entry.
    EXPECT_EQ(push->records().records().size(), 1u);
    world.RunFor(10.0);
    EXPECT_EQ(analytics->records().records().size(), 1u);
}

TEST_F(ShellFixture, NoConnectionPanelFollowsReachabilityChangesInTheSameFrame) {
    world.LoadScene("home");
    world.Step();
    GameObject& panel = *Manager().Internet_Panel;

    struct Frame {
        Reachability reach;
        bool popup;
    };
    // The rows cover each kind of step: going offline, staying offline, coming back, and switching
    // between two kinds of connection, which must not raise the panel.
    const std::vector<Frame> frames = {
        {Reachability::ReachableViaLocalAreaNetwork, false},
        {Reachability::NotReachable, true},
        {Reachability::NotReachable, true},
        {Reachability::ReachableViaCarrierDataNetwork, false},
        {Reachability::ReachableViaLocalAreaNetwork, false},
        {Reachability::NotReachable, true},
        {Reachability::ReachableViaLocalAreaNetwork, false},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        backend.SetReachability(frames[i].reach);
        // A single frame per row, so a reaction that came one frame late would fail.
        world.Step();
        EXPECT_EQ(Manager().isPopup, frames[i].popup);
        EXPECT_EQ(panel.activeSelf(), frames[i].popup);
    }

    // Only a change acts: while still offline, a panel hidden by someone else stays hidden.
    backend.SetReachability(Reachability::NotReachable);
    world.Step();
    // Stands in for other code hiding the panel. isPopup stays true, and with no change in
    // reachability nothing shows the panel again.
    panel.SetActive(false);
    world.RunFrames(3);
    EXPECT_TRUE(Manager().isPopup);
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(ShellFixture, EveryFrameOfAHeldBackKeyAsksForAdsAndStartsAFadeIn) {
    world.LoadScene("home");
    RecordingAds ads(world);
    world.RunFor(1.0);
    ASSERT_FALSE(ExitPanel().activeSelf());
    // The manager can have sequences of its own in progress, so the fades are counted against this
    // baseline.
    const std::size_t before = world.RunningSequences(Manager());

    backend.SetBackKey(true);
    // Three held frames give three fade-ins and three banner and interstitial pairs, six ad calls
    // in all. The key counts as pressed on every frame it is down, not only on the first.
    world.RunFrames(3);
    EXPECT_EQ(world.RunningSequences(Manager()), before + 3);
    backend.SetBackKey(false);
    world.RunFrames(5);

    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner true false", "interstitial true",
                                                    "banner true false", "interstitial true",
                                                    "banner true false", "interstitial true"}));
    // Longer than a whole fade, so all three overlapping fade-ins have ended and left the panel
    // opaque.
    world.RunFor(1.0);
    EXPECT_EQ(world.RunningSequences(Manager()), before);
    EXPECT_TRUE(ExitPanel().activeSelf());
    EXPECT_FLOAT_EQ(ExitOpacity(), 1.0f);
    EXPECT_EQ(ads.calls.size(), 6u);
}

TEST_F(ShellFixture, WithoutAnAdManagerTheBackKeyStillOpensTheExitPanel) {
    world.LoadScene("home");
    world.RunFor(1.0);
    HoldBack(1);
    world.RunFor(1.0);
    EXPECT_TRUE(ExitPanel().activeSelf());
    EXPECT_FLOAT_EQ(ExitOpacity(), 1.0f);
}

TEST_F(ShellFixture, ExitNoTakesTheBannerDownReleasesTheTimerResumesMusicAndCloses) {
    world.LoadScene("home");
    RecordingAds ads(world);
    auto& timer = world.CreateObject("Timer").AddComponent<Timer>();
    // Enough time that the level cannot run out while the test waits for the fades.
    timer.timeLeft = 100;
    world.RunFor(1.0);  // past the start-up fade-out of the exit panel
    // As the Quit button leaves things: timer held, music off, exit panel up.
    timer.IsTimerStop = true;
    MusicBase::Instance->BackGround_Music_On_Off(false);
    HoldBack(1);
    world.RunFor(1.0);
    ASSERT_TRUE(ExitPanel().activeSelf());
    ads.calls.clear();
    // Throws away the sounds so far; together with the cleared ad calls, what is recorded from
    // here on comes from the No button.
    Sounds();

    backend.Press(ScreenPoint("Content/Exit_No_Btn"));
    world.Step();
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner false false"}));
    EXPECT_FALSE(timer.IsTimerStop);
    EXPECT_TRUE(MusicBase::Instance->Music->enabled());
    // The order matters: the music is resumed before the click is played.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"music", "Btnclick"}));
    world.RunFor(1.0);
    EXPECT_FALSE(ExitPanel().activeSelf());
    EXPECT_FALSE(world.application().quitRequested);
    EXPECT_FALSE(backend.quitRequested());
}

TEST_F(ShellFixture, ExitYesEndsTheAppWithOrWithoutALevelTimer) {
    for (bool withTimer : {false, true}) {
        SCOPED_TRACE(withTimer);
        // Each round gets its own backend and world, so the quit flags start out false again. The
        // fixture's own world loads no scene here, which leaves DDOL_Manager::Instance to the
        // manager of the local one.
        HeadlessBackend localBackend;
        World local{localBackend, WorldConfig::Quiet()};
        local.RegisterScene("home", [this](World& w) { BuildPersistent(w, config, {}); });
        local.LoadScene("home");
        RecordingAds ads(local);
        // Stays null in the first round, where the Yes button has to work with no Timer in the
        // world.
        Timer* timer = nullptr;
        if (withTimer) {
            timer = &local.CreateObject("Timer").AddComponent<Timer>();
            timer->timeLeft = 100;
            timer->IsTimerStop = true;
        }
        local.RunFor(1.0);
        localBackend.SetBackKey(true);
        local.Step();
        localBackend.SetBackKey(false);
        local.RunFor(1.0);
        ads.calls.clear();
        localBackend.audio().Take();
        Transform* yes =
            DDOL_Manager::Instance->Exit_Panel->transform().Find("Content/Exit_Yes_Btn");
        ASSERT_NE(yes, nullptr);

        localBackend.Press({yes->position().x, yes->position().y});
        local.Step();
        EXPECT_TRUE(local.application().quitRequested);
        EXPECT_TRUE(localBackend.quitRequested());
        // Unlike No, Yes makes no banner call before it quits.
        EXPECT_TRUE(ads.calls.empty());
        auto played = localBackend.audio().Take();
        ASSERT_FALSE(played.empty());
        // Only the last sound is compared, so others may come before the click.
        EXPECT_EQ(played.back().clip, "Btnclick");
        if (timer) {
            EXPECT_FALSE(timer->IsTimerStop);
        }
    }
}

TEST_F(ShellFixture, PushStartsAtSixtySecondsAndAnalyticsAtSeventyEvenOffline) {
    // The device stays offline for the whole test, which shows that the service start does not
    // wait for a connection.
    backend.SetReachability(Reachability::NotReachable);
    world.LoadScene("home");
    world.Step();  // the manager's scene starts
    // Taken after the first frame, because the delays count from the manager's start and not from
    // the scene load.
    const double started = world.time().time;

    // Stopping on the last frame before 60 s and then taking one step pins the start to a single
    // frame. The 70 s mark is checked in the same way.
    RunUntilJustBefore(started + 60);
    EXPECT_FALSE(push->initialized());
    world.Step();
    ASSERT_TRUE(push->initialized());
    EXPECT_EQ(push->appId(), config.pushAppId);
    EXPECT_FALSE(analytics->activated());
    EXPECT_FALSE(Manager().appMetrica->enabled());

    RunUntilJustBefore(started + 70);
    EXPECT_FALSE(analytics->activated());
    world.Step();
    EXPECT_TRUE(analytics->activated());
    EXPECT_TRUE(Manager().appMetrica->enabled());

    // Comparing the complete records 30 s later also rules out a second start of either service.
    world.RunFor(30);
    EXPECT_EQ(push->records().records(),
              (std::vector<nlohmann::json>{
                  {{"service", "push"}, {"event", "initialize"}, {"appId", config.pushAppId}}}));
    EXPECT_EQ(analytics->records().records(),
              (std::vector<nlohmann::json>{{{"service", "analytics"}, {"event", "activate"}}}));
}

}  // namespace
