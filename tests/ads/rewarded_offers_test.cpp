// The watch-an-ad offers stay alive for the whole run: whatever became of one rewarded ad (the
// viewer skipped it, it never became available, it came after the loader had gone, every
// network of the chain failed), the rotation is armed again, the flags are released, and the
// next offer shows an ad that pays. A skipped ad still pays nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using services::AdFormat;

namespace {

struct DeadOfferCase {
    const char* name;
    const char* networks;  // switched on and in every rotation
    const char* script;    // what goes wrong with the first rewarded ad
};

void PrintTo(const DeadOfferCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedOffers : public ::testing::TestWithParam<DeadOfferCase> {};

TEST_P(RewardedOffers, TheNextOfferShowsAnAdThatPays) {
    const DeadOfferCase& c = GetParam();
    SandboxAds s(std::string(R"({"script": )") + c.script + "}");
    s.Start(SandboxAds::Only(c.networks));
    ASSERT_FALSE(s.ads->RewardAdsLoaded.empty());

    // The hint offer's Watch: the ad is about to show, and it is to refill "Hint".
    auto watch = [&] {
        s.ads->SetAdShowing(true);
        s.play->isHint_reward = true;
        s.ads->RewardAdsShow();
    };
    watch();
    s.world->RunFor(10);  // past the loader's 6 s, a late fill at 7 s and the app-open guard
    EXPECT_EQ(s.Hints(), 0) << "the first ad paid";
    EXPECT_FALSE(s.ads->RewardAdsLoaded.empty()) << "no rewarded network armed";
    EXPECT_FALSE(s.ads->isAdShowing) << "the app-open ad stays away";
    EXPECT_FALSE(s.ads->LoaderShown());

    const int shownBefore = s.Shown(AdFormat::Rewarded);
    watch();
    s.world->RunFor(9);  // load 1 s, on screen 5 s, the app-open guard 2 s
    EXPECT_EQ(s.Shown(AdFormat::Rewarded), shownBefore + 1);
    EXPECT_EQ(s.Hints(), 1);
    EXPECT_FALSE(s.ads->IsRewardAdLoad);
    EXPECT_FALSE(s.ads->isAdShowing);
    EXPECT_FALSE(s.ads->RewardAdsLoaded.empty());
}

INSTANTIATE_TEST_SUITE_P(
    AfterAFirstAdThatDidNotPay, RewardedOffers,
    ::testing::Values(
        DeadOfferCase{"UnitySkipped", "U",
                      R"([{"network": "U", "event": "reward", "format": "rewarded",
                          "outcome": "skip"}])"},
        DeadOfferCase{"AdMobSkipped", "G",
                      R"([{"network": "G", "event": "reward", "format": "rewarded",
                          "outcome": "skip"}])"},
        DeadOfferCase{"IronSourceNeverAvailable", "I",
                      R"([{"network": "I", "event": "load", "format": "rewarded",
                          "outcome": "fail"}])"},
        DeadOfferCase{"IronSourceAvailableAfterTheLoader", "I",
                      R"([{"network": "I", "event": "load", "format": "rewarded",
                          "outcome": "ok", "delay": 7}])"},
        DeadOfferCase{"AdMobLoadedAfterTheLoader", "G",
                      R"([{"network": "G", "event": "load", "format": "rewarded",
                          "outcome": "ok", "delay": 7}])"},
        DeadOfferCase{"UnityLoadedAfterTheLoader", "U",
                      R"([{"network": "U", "event": "load", "format": "rewarded",
                          "outcome": "ok", "delay": 7}])"},
        DeadOfferCase{
            "EveryNetworkOfTheChainFailed", "GU",
            R"([{"network": "G", "event": "load", "format": "rewarded", "outcome": "fail"},
                          {"network": "U", "event": "load", "format": "rewarded",
                           "outcome": "fail"}])"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The manager pays with the board's payout flags, as the offers left them.
// A late ad answers the second Watch and shows; the second Watch's own request then fails at
// the end of the chain. The offers are armed again after the loader's time all the same.
TEST(RewardedOfferRace, AFailureAfterALateAdShowedStillArmsTheOffersAgain) {
    SandboxAds s(R"({"script": [
        {"network": "G", "event": "load", "format": "rewarded", "outcome": "ok", "delay": 7},
        {"network": "G", "event": "load", "format": "rewarded", "outcome": "fail", "delay": 8}]})");
    s.Start(SandboxAds::Only("G"));
    auto watch = [&] {
        ASSERT_FALSE(s.ads->RewardAdsLoaded.empty());
        s.ads->SetAdShowing(true);
        s.play->isHint_reward = true;
        s.ads->RewardAdsShow();
    };
    watch();
    s.world->RunFor(6.5);  // the loader's 6 s passed without an ad: armed again
    watch();
    s.world->RunFor(20);  // the first request's ad shows and pays; the second one fails
    EXPECT_EQ(s.Shown(AdFormat::Rewarded), 1);
    EXPECT_EQ(s.Hints(), 1);
    EXPECT_FALSE(s.ads->RewardAdsLoaded.empty()) << "the offers are dead for the run";
    EXPECT_FALSE(s.ads->IsRewardAdLoad);
}

// A request's load fails just after its wait is over and the offers were armed again: that
// answer neither takes the fresh arming away nor asks the chain's next network for an ad
// nobody asked for.
TEST(RewardedOfferRace, AFailureAfterTheWaitLeavesTheOffersArmed) {
    struct Case {
        const char* rotation;
        const char* armedAgain;  // by the plain request at the end of the wait
    };
    for (const Case c : {Case{"G", "G"}, Case{"GU", "U"}}) {
        SCOPED_TRACE(c.rotation);
        SandboxAds s(R"({"script": [{"network": "G", "event": "load", "format": "rewarded",
                                     "outcome": "fail", "delay": 6.3}]})");
        s.Start(SandboxAds::Only(c.rotation));
        s.ads->SetAdShowing(true);
        s.play->isHint_reward = true;
        s.ads->RewardAdsShow();
        s.world->RunFor(6.1);
        ASSERT_EQ(Letters(s.ads->RewardAdsLoaded), c.armedAgain);
        s.world->RunFor(0.5);  // the failure comes
        EXPECT_EQ(Letters(s.ads->RewardAdsLoaded), c.armedAgain) << "the offers went dead";
        EXPECT_EQ(s.host->Counted('U', AdFormat::Rewarded, "loads"), 0) << "an ad nobody asked for";
    }
}

TEST(RewardedPayout, TheManagerPaysWhatTheBoardsFlagsSay) {
    AdsWorld w;
    engine::World& world = *w.world;
    world.prefs().SetInt("Hint", 2);

    w.ads->PayOut();  // no board: nothing to pay
    EXPECT_EQ(world.prefs().GetInt("Hint"), 2);
    EXPECT_FALSE(world.prefs().HasKey("Reset"));

    auto& board = world.CreateObject("GamePlay").AddComponent<GamePlay>();
    ASSERT_EQ(GamePlay::Inst, &board);
    board.isHint_reward = true;
    w.ads->PayOut();
    EXPECT_EQ(world.prefs().GetInt("Hint"), 3);
    EXPECT_FALSE(world.prefs().HasKey("Reset"));
    EXPECT_FALSE(board.isHint_reward);

    // A flag left set by an offer whose ad did not pay joins the next payout.
    board.isHint_reward = true;
    board.isResetreward = true;
    w.ads->PayOut();
    EXPECT_EQ(world.prefs().GetInt("Hint"), 4);
    EXPECT_EQ(world.prefs().GetInt("Reset"), 1);
    EXPECT_FALSE(board.isHint_reward || board.isResetreward);
}

}  // namespace
