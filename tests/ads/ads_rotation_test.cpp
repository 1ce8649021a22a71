// Arming, showing, fallbacks and the skip cap, driven through scripted networks.
#include <gmock/gmock.h>

#include "ads/AdsTestSupport.h"

using adstest::AdsWorld;
using adstest::Letters;
using adstest::Outcome;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The networks whose full-screen ad of this kind was shown, in order.
std::vector<std::string> Shown(const std::vector<std::string>& journal, const std::string& kind) {
    // A line counts only when everything after its first letter equals the kind plus "shown", so
    // "G interstitial", which records a load, is passed over while "G interstitial shown" yields
    // "G". Journal lines must not be empty, because substr(1) throws on an empty string.
    std::vector<std::string> out;
    for (const std::string& line : journal)
        if (line.substr(1) == " " + kind + " shown") out.push_back(line.substr(0, 1));
    return out;
}

// With a skip of 1, a skippable request at count 0 only raises Int_Counter to 1, and the next one
// puts it back to 0 and loads. Arming moves the front letter of the rotation to its back, so GUI
// becomes UIG with G armed. The test follows both rules through one failure.
TEST(AdsRotation, WorkedExampleSkipOneWithAFailedAdMobInterstitial) {
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Skip"] = 1;
    w.ApplyAndSettle(doc);
    ASSERT_TRUE(w.ddol->isGameStart);
    EXPECT_EQ(Letters(w.ads->Intersitial_Sequence), "UIG");
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "G");
    EXPECT_EQ(w.ads->RetryCount[1], 0);
    w.TakeJournal();
    // Set after settling, which only armed G; the outcome is used by the load that the second
    // request starts.
    w.A('G').interstitials = {Outcome::NoFill};

    w.ads->InterstitialAdsShow(true);
    EXPECT_EQ(w.ads->Int_Counter, 1);
    EXPECT_THAT(w.TakeJournal(), IsEmpty());

    w.ads->InterstitialAdsShow(true);
    EXPECT_EQ(w.ads->Int_Counter, 0);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G interstitial"));
    EXPECT_TRUE(w.ads->LoaderShown());

    w.world->Step();  // AdMob reports no fill
    // The failure counts one retry and arms the next letter: U moves from the front of UIG to the
    // back, which gives IGU.
    EXPECT_EQ(w.ads->RetryCount[1], 1);
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "U");
    EXPECT_EQ(Letters(w.ads->Intersitial_Sequence), "IGU");
    EXPECT_EQ(w.ads->Int_Counter, 1);  // the fallback's show only counted
    EXPECT_THAT(w.TakeJournal(), IsEmpty());

    w.ads->InterstitialAdsShow(true);
    EXPECT_EQ(w.ads->Int_Counter, 0);
    w.world->RunFrames(2);  // Unity Ads loads and shows, then the ad closes
    EXPECT_THAT(w.TakeJournal(), ElementsAre("U interstitial", "U interstitial shown"));
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "I");
    EXPECT_EQ(w.ads->RetryCount[1], 0);
    EXPECT_FALSE(w.ads->LoaderShown());

    // The count is 0 again, so it takes one request that counts and one that loads.
    w.ads->InterstitialAdsShow(true);
    w.ads->InterstitialAdsShow(true);
    w.world->RunFrames(2);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("I interstitial", "I interstitial shown"));
}

// A repeated letter gets one turn per entry, not one per network, and each format keeps its own
// rotation. Six rounds make two full passes through GGU, with the two formats interleaved so that
// one disturbing the other would show.
TEST(AdsRotation, RepeatedEntriesTakeTurnsWhenEveryAdSucceeds) {
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Sequence"] = "GGU";
    doc["AdsSequence"]["Reward_Sequence"] = "GGU";
    w.ApplyAndSettle(doc);
    w.TakeJournal();

    for (int i = 0; i < 6; ++i) {
        w.ads->InterstitialAdsShow(true);
        // The frames carry the ad through load, show and close. The close arms the next entry,
        // which the next round's request of this format needs.
        w.world->RunFrames(3);
        w.ads->RewardAdsShow();
        w.world->RunFrames(3);
    }
    const auto journal = w.TakeJournal();
    EXPECT_THAT(Shown(journal, "interstitial"), ElementsAre("G", "G", "U", "G", "G", "U"));
    EXPECT_THAT(Shown(journal, "reward"), ElementsAre("G", "G", "U", "G", "G", "U"));
    EXPECT_EQ(w.ads->RetryCount[1], 0);
    EXPECT_EQ(w.ads->RetryCount[2], 0);
}

TEST(AdsRotation, OneEntryRotationThatFailsLeavesNothingArmed) {
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Sequence"] = "G";
    doc["AdsSequence"]["Reward_Sequence"] = "U";
    w.ApplyAndSettle(doc);
    w.TakeJournal();
    w.A('G').interstitials = {Outcome::NoFill};
    w.A('U').rewards = {Outcome::NoFill};

    w.ads->InterstitialAdsShow(false);
    w.ads->RewardAdsShow();
    w.world->RunFrames(3);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G interstitial", "U reward"));
    EXPECT_THAT(w.ads->InterstitialAdsLoaded, IsEmpty());
    EXPECT_THAT(w.ads->RewardAdsLoaded, IsEmpty());
    EXPECT_EQ(w.ads->RetryCount[1], 0);
    EXPECT_EQ(w.ads->RetryCount[2], 0);
    EXPECT_FALSE(static_cast<Ads_Interface*>(w.ads)->RewardAdsLoaded());

    // The format is not dead for the run: the next interstitial request starts a new chain,
    // and the rewarded offers are armed again once the loader's time is over.
    w.ads->RewardAdsShow();
    w.world->RunFrames(3);
    EXPECT_THAT(w.TakeJournal(), IsEmpty());
    w.ads->InterstitialAdsShow(false);
    w.world->RunFrames(3);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G interstitial", "G interstitial shown"));
    w.world->RunFor(AdsManager::kLoaderSeconds + 0.1);
    EXPECT_THAT(w.ads->RewardAdsLoaded, ElementsAre('U'));
}

TEST(AdsRotation, BannerChainWhereEveryNetworkFailsThenANewChain) {
    AdsWorld w;
    w.ApplyAndSettle(adstest::BaseDoc());
    w.TakeJournal();
    // Each script holds one outcome, which the first chain uses up; that is why G succeeds in the
    // second chain.
    for (char letter : {'G', 'U', 'I'}) w.A(letter).banners = {Outcome::NoFill};

    w.ads->DestroyAndLoadAgainBanner(true, false);
    w.world->RunFrames(4);
    // A failed banner is taken down before the next network is asked, so each failure leaves a
    // pair of lines.
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G banner", "G banner down", "U banner",
                                             "U banner down", "I banner", "I banner down"));
    EXPECT_THAT(w.ads->BannerAdsLoaded, IsEmpty());
    EXPECT_EQ(w.ads->RetryCount[0], 0);
    EXPECT_EQ(Letters(w.ads->Banner_Sequence), "GUI");  // turned three times

    // A banner request arms and loads in one call, so unlike an interstitial or reward request it
    // can start over after a chain in which every network failed.
    w.ads->DestroyAndLoadAgainBanner(true, false);
    w.world->Step();
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G banner"));
    EXPECT_EQ(Letters(w.ads->BannerAdsLoaded), "G");
    const nlohmann::json state = w.ads->StateJson();
    EXPECT_EQ(state["banner"]["network"], "G");
    EXPECT_EQ(state["banner"]["onShow"], true);
}

// Which of a series of interstitial requests (true: skippable) reach a network.
struct SkipCase {
    int skip;
    std::vector<bool> requests;
    // Runs parallel to requests: entry i says whether request i starts a load.
    std::vector<bool> loads;
    // Found by GoogleTest through the argument's type, so a failing case prints its skip value
    // instead of raw bytes.
    friend void PrintTo(const SkipCase& c, std::ostream* os) { *os << "skip " << c.skip; }
};

class AdsSkipCap : public ::testing::TestWithParam<SkipCase> {};

// With a skip of 2 and the requests true, false, true, true, true, the count goes to 1, stays at 1
// while the unskippable one loads, goes to 2, returns to 0 with a load, and ends at 1.
TEST_P(AdsSkipCap, OneSkippableRequestInSkipPlusOneLoads) {
    const SkipCase& c = GetParam();
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Skip"] = c.skip;
    w.ApplyAndSettle(doc);
    w.TakeJournal();

    std::vector<bool> loads;
    for (bool skippable : c.requests) {
        w.ads->InterstitialAdsShow(skippable);
        // Read before any frame runs: a load is journaled inside the call itself, so an empty
        // journal means the request was only counted.
        const auto journal = w.TakeJournal();
        loads.push_back(!journal.empty());
        w.world->RunFrames(3);  // shown and closed: the rotation is armed again
        // Drops the line of the ad just shown, which the next round would otherwise take for a
        // load.
        w.TakeJournal();
    }
    EXPECT_EQ(loads, c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdsSkipCap,
    ::testing::Values(
        SkipCase{0, {true, true, true}, {true, true, true}},
        SkipCase{2, {true, true, true, true, true, true}, {false, false, true, false, false, true}},
        // Requests outside the cap neither count nor reset the count.
        SkipCase{2, {true, false, true, true, true}, {false, true, false, true, false}}));

TEST(AdsRotation, SkippableRequestWithNothingArmedCountsNothing) {
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Skip"] = 2;
    doc["AdsSequence"]["Interstitial_Sequence"] = "G";
    w.ads->InterstitialAdsShow(true);  // no record yet
    EXPECT_EQ(w.ads->Int_Counter, 0);

    w.ApplyAndSettle(doc);
    w.ads->InterstitialAdsShow(true);
    EXPECT_EQ(w.ads->Int_Counter, 1);
    w.A('G').interstitials = {Outcome::NoFill};
    w.ads->InterstitialAdsShow(true);
    w.ads->InterstitialAdsShow(true);  // loads; its answer comes on a later frame
    ASSERT_THAT(w.ads->InterstitialAdsLoaded, IsEmpty());
    const std::int32_t before = w.ads->Int_Counter;
    w.ads->InterstitialAdsShow(true);  // while the load is under way
    EXPECT_EQ(w.ads->Int_Counter, before);
    w.world->RunFrames(2);  // it failed: the one-entry chain is over
    ASSERT_THAT(w.ads->InterstitialAdsLoaded, IsEmpty());
    w.ads->InterstitialAdsShow(true);  // a new request starts a new chain, under the cap
    EXPECT_EQ(w.ads->Int_Counter, before + 1);
    EXPECT_THAT(w.ads->InterstitialAdsLoaded, ElementsAre('G'));
}

TEST(AdsRotation, BannerCallsWhileOfflineLeaveTheBannerAlone) {
    AdsWorld w;
    w.ApplyAndSettle(adstest::BaseDoc());
    // Puts G on screen first and turns GUI to UIG, the state that the offline calls must leave as
    // it is.
    w.ads->DestroyAndLoadAgainBanner(true, false);
    w.world->Step();
    ASSERT_TRUE(w.A('G').bannerOnShow);
    w.TakeJournal();

    w.SetOnline(false);
    w.world->Step();
    // Taking down, replacing and loading are each tried offline; none may touch the network, the
    // armed list or the rotation.
    w.ads->DestroyAndLoadAgainBanner(false, false);
    w.ads->DestroyAndLoadAgainBanner(true, false);
    w.ads->LoadBannerAd(false);
    w.world->RunFrames(2);
    EXPECT_THAT(w.TakeJournal(), IsEmpty());
    EXPECT_EQ(Letters(w.ads->BannerAdsLoaded), "G");
    EXPECT_TRUE(w.A('G').bannerOnShow);
    EXPECT_EQ(Letters(w.ads->Banner_Sequence), "UIG");

    // Full-screen formats do not look at connectivity. The run's first interstitial to close
    // asks for the banner to come down, which offline leaves it up.
    w.ads->InterstitialAdsShow(false);
    w.world->RunFrames(3);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G interstitial", "G interstitial shown"));
    // The flag is set although the banner stayed up, so it records that the request was made, not
    // that it worked.
    EXPECT_TRUE(w.ddol->IsBannerFirstTime);
    EXPECT_TRUE(w.A('G').bannerOnShow);

    w.SetOnline(true);
    w.world->Step();
    // The same call that did nothing offline now takes the banner down; with a first argument of
    // false no new one is loaded.
    w.ads->DestroyAndLoadAgainBanner(false, false);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G banner down"));
    EXPECT_THAT(w.ads->BannerAdsLoaded, IsEmpty());
}

}  // namespace
