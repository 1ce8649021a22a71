// What the sandbox services share: scripted outcomes before chances, their own random stream,
// and the headless presenter that ends ads by itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "services/SandboxHost.h"

using namespace services;

namespace {

// A headless world with a sandbox host on top, so each test drives ads by running simulated time.
// Members are built in declaration order: the world needs the backend and the host needs the
// world, so the order must stay. With nullptr as its last argument the host uses the headless
// presenter.
struct HostWorld {
    explicit HostWorld(SandboxProfile profile = {}, std::uint64_t seed = 1)
        : host(world, seed, std::move(profile), nullptr) {}
    engine::HeadlessBackend backend{0.1};
    engine::World world{backend, engine::WorldConfig::Quiet()};
    SandboxHost host;
};

TEST(SandboxHost, ScriptEntriesComeFirstInOrderThenTheChance) {
    SandboxProfile profile;
    // Entries are matched by network, format and event, not by position alone: the second load for
    // 'G' passes over the entry for 'U' and takes the third. Each entry answers one call and is
    // then spent.
    profile.script = {
        {'G', AdFormat::Interstitial, ScriptEvent::Load, false, DelayRange{7, 7}},
        {'U', AdFormat::Interstitial, ScriptEvent::Load, false, std::nullopt},
        {'G', AdFormat::Interstitial, ScriptEvent::Load, true, std::nullopt},
        {'G', std::nullopt, ScriptEvent::Init, false, std::nullopt},
    };
    HostWorld w(profile);
    auto load = [&](char network) {
        return w.host.Decide(network, AdFormat::Interstitial, ScriptEvent::Load, 0.0, {1, 1});
    };
    // Chance 0: only the script can make a load fill.
    SandboxHost::Outcome first = load('G');
    EXPECT_FALSE(first.ok);
    // The entry's own range {7, 7} replaces the {1, 1} passed in; equal ends make the drawn delay
    // exact.
    EXPECT_EQ(first.delay, 7.0);
    EXPECT_TRUE(load('G').ok);
    EXPECT_FALSE(load('G').ok);  // script used up: the chance decides
    EXPECT_TRUE(w.host.Decide('G', AdFormat::Rewarded, ScriptEvent::Load, 1.0, {1, 1}).ok);
    // A chance of 1 would succeed, so this failure can only come from the Init entry; the same
    // call then succeeds because that entry is spent.
    EXPECT_FALSE(w.host.Decide('G', std::nullopt, ScriptEvent::Init, 1.0, {0.5, 0.5}).ok);
    EXPECT_TRUE(w.host.Decide('G', std::nullopt, ScriptEvent::Init, 1.0, {0.5, 0.5}).ok);
    EXPECT_FALSE(load('U').ok);
}

TEST(SandboxHost, DrawsFollowTheSeedAndLeaveTheGameStreamAlone) {
    auto draws = [](std::uint64_t seed) {
        HostWorld w({}, seed);
        std::vector<double> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(w.host.Draw({0, 10}));
            // The outcome goes in as 1 or 0 beside the delays, so comparing two lists covers both
            // kinds of draw.
            out.push_back(w.host.Decide('G', AdFormat::Banner, ScriptEvent::Load, 0.5, {0, 0}).ok);
        }
        return out;
    };
    // Each call builds a new host, so equal lists depend on the seed and not on state left by an
    // earlier run.
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));

    // The game's own draws with the same seed are the same whether the sandbox drew or not.
    HostWorld quiet({}, 3), busy({}, 3);
    // If these 50 draws came from the world's stream, busy would be 50 values ahead of quiet
    // below.
    for (int i = 0; i < 50; ++i) busy.host.Draw({0, 1});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(quiet.world.random().Range(0, 1000), busy.world.random().Range(0, 1000));
}

TEST(SandboxHost, HeadlessPresenterEndsEachAdAfterItsTimeAsTheViewerDoes) {
    HostWorld w;
    std::vector<std::pair<std::uint64_t, AdEnd>> ended;
    AdPresenter& p = w.host.presenter();
    // The last two fields set the ad's length and how it ends: this one completes after 0.5 s, the
    // next is skipped after 0.25 s. They therefore end in the reverse of the order shown, the
    // second by 0.3 s and the first by 0.6 s.
    p.ShowFullScreen({1, 'G', AdFormat::Rewarded, "r", 0.5, true}, [&](AdEnd e) {
        ended.push_back({1, e});
    });
    p.ShowFullScreen({2, 'U', AdFormat::Rewarded, "r", 0.25, false}, [&](AdEnd e) {
        ended.push_back({2, e});
    });
    // Showing an ad does not call back at once; time has to run first.
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(p.FullScreenShowing());
    EXPECT_EQ(p.State()["fullScreen"].size(), 2u);
    w.world.RunFor(0.3);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], std::make_pair(std::uint64_t{2}, AdEnd::Skipped));
    w.world.RunFor(0.3);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], std::make_pair(std::uint64_t{1}, AdEnd::Completed));
    EXPECT_FALSE(p.FullScreenShowing());

    p.ShowBanner('I', "banner");
    EXPECT_TRUE(p.BannerShown('I'));
    p.HideBanner('I');
    EXPECT_FALSE(p.BannerShown('I'));
    const nlohmann::json state = p.State();
    // Counts under "shown" outlast the ads, while "banners" lists only those still up, so the
    // hidden banner is counted but not listed.
    EXPECT_EQ(state["shown"]["G"]["rewarded"], 1);
    EXPECT_EQ(state["shown"]["U"]["rewarded"], 1);
    EXPECT_EQ(state["shown"]["I"]["banner"], 1);
    EXPECT_TRUE(state["banners"].empty());
}

// A long run keeps the latest ads in its history, with one on screen kept until it ends, and
// still counts every ad it showed.
TEST(SandboxHost, HeadlessPresenterKeepsTheLatestAdsAndCountsEveryOne) {
    HostWorld w;
    AdPresenter& p = w.host.presenter();
    // The cast is unchecked and holds only while HostWorld gets the headless presenter; it is
    // needed to read the history directly.
    const auto& presenter = static_cast<const HeadlessAdPresenter&>(p);
    int ended = 0;
    p.ShowFullScreen({1, 'G', AdFormat::Interstitial, "long", 1000.0, true},
                     [&](AdEnd) { ++ended; });
    constexpr std::uint64_t kShown = 3 * HeadlessAdPresenter::kMaxHistory;
    for (std::uint64_t id = 2; id <= kShown; ++id) {
        p.ShowFullScreen({id, 'U', AdFormat::Rewarded, "r", 0.05, true}, [&](AdEnd) { ++ended; });
        // Each short ad ends within its own step. The whole loop must take less than the long ad's
        // 1000 s, which bounds how large kMaxHistory can be for this test.
        w.world.RunFor(0.1);
    }
    // The long one is still on screen: it and everything after it are kept.
    EXPECT_EQ(presenter.shown().front().ad.id, 1u);
    EXPECT_EQ(p.State()["fullScreen"].at(0)["id"], 1);
    w.world.RunFor(1000);
    EXPECT_EQ(ended, int(kShown));
    p.ShowFullScreen({kShown + 1, 'I', AdFormat::Interstitial, "i", 0.05, true}, nullptr);
    w.world.RunFor(0.1);
    // With nothing on screen to hold older entries, the history is back to its limit and the
    // newest ad is last.
    EXPECT_EQ(presenter.shown().size(), HeadlessAdPresenter::kMaxHistory);
    EXPECT_EQ(presenter.shown().back().ad.id, kShown + 1);
    const nlohmann::json state = p.State();
    EXPECT_EQ(state["history"].size(), HeadlessAdPresenter::kMaxHistory);
    EXPECT_EQ(state["history"].back()["end"], "completed");
    EXPECT_EQ(state["shown"]["G"]["interstitial"], 1);
    // Ids 2 to kShown went to 'U', one fewer than kShown because id 1 was the long ad of 'G'.
    EXPECT_EQ(state["shown"]["U"]["rewarded"], int(kShown) - 1);
    EXPECT_EQ(state["shown"]["I"]["interstitial"], 1);
}

}  // namespace
