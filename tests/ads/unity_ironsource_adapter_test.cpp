// The Unity Ads and ironSource adapters over their sandbox SDKs: Unity's unit comparisons and
// its start-up rule without isGameStart, ironSource's rewarded flag set at request time and its
// missing rewarded load failure, the payout on the reward event, late loads kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Ads_Manager/IronSourceAds.h"
#include "Ads_Manager/UnityAds.h"
#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using services::AdFormat;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

TEST(UnityAdsAdapter, InitialisesWithTheConfiguredGameIdInTestMode) {
    SandboxAds s;
    s.Start(SandboxAds::Only("U"));
    EXPECT_EQ(s.unity->gameId(), "1234");
    EXPECT_TRUE(s.unity->testMode());
    EXPECT_TRUE(UnityAds::Instance->isInitialized);
    // The template gives the dashboard's placement over the adapter's own default.
    EXPECT_EQ(UnityAds::Instance->_adUnitIdInterstitial, "Interstitial_Android");
    EXPECT_THAT(s.Log(), Contains("Android supported by Advertisement"));
}

TEST(UnityAdsAdapter, CallbacksCompareEachUnitOnItsOwn) {
    SandboxAds s;
    s.Start(SandboxAds::Only("U"));
    UnityAds& u = *UnityAds::Instance;
    // Reading the log also empties it. The start-up lines are dropped here, so the next read can
    // demand exactly one line.
    s.Log();
    // A unit that matches neither id is still logged, but it must not raise a flag.
    u.OnUnityAdsAdLoaded("Other_Unit");
    EXPECT_THAT(s.Log(), ElementsAre("Load Success: Other_Unit"));
    EXPECT_FALSE(s.ads->isAdShowing);
    EXPECT_FALSE(s.ads->IsRewardAdLoad);

    // Two equal units: both branches run.
    u._adUnitIdInterstitial = u._adUnitIdReward;
    // One callback has to raise both flags, so an else between the two comparisons would fail
    // here. No show was asked for, so nothing reaches the presenter.
    u.OnUnityAdsAdLoaded(u._adUnitIdReward);
    EXPECT_TRUE(s.ads->IsRewardAdLoad);
    EXPECT_TRUE(s.ads->IsInterstitialAdLoad);
    EXPECT_TRUE(s.ads->isAdShowing);  // set whether or not the ad is shown
    EXPECT_TRUE(s.presenter->shown().empty());
}

TEST(UnityAdsAdapter, StartUpRuleAppliesWhenOpenIntHoldsEvenAfterTheGameStarted) {
    SandboxAds s(R"({"script": [{"network": "U", "format": "interstitial", "event": "load",
                                 "outcome": "fail"}]})");
    nlohmann::json doc = SandboxAds::Only("UG", /*openInt=*/true);
    doc["AdsSequence"]["Interstitial_Skip"] = 3;
    s.Start(doc);
    s.ddol->isGameStart = true;
    s.ads->InterstitialAdsShow(false);
    s.world->RunFor(1.05);
    EXPECT_EQ(s.ads->Int_Counter, 0);  // not counted against the skip cap
    EXPECT_FALSE(s.ads->OpenInt());
    EXPECT_THAT(s.Log(), Contains("Load Failed INT: [NO_FILL:Interstitial_Android] No fill."));
    s.world->RunFor(1.1);
    ASSERT_EQ(s.Shown(AdFormat::Interstitial), 1);
    EXPECT_EQ(s.presenter->shown()[0].ad.network, 'G');
}

TEST(UnityAdsAdapter, CompletedRewardPaysSkippedDoesNotAndBothEndTheAd) {
    // Each pass builds its own world, so the hint paid by the completed ad cannot be counted in
    // the skipped pass.
    for (const bool completes : {true, false}) {
        SandboxAds s(std::string(R"({"networks": {"U": {"rewarded": {"viewer": ")") +
                     (completes ? "complete" : "skip") + R"("}}}})");
        s.Start(SandboxAds::Only("U"));
        s.play->isHint_reward = true;
        s.ads->RewardAdsShow();
        s.world->RunFor(9);  // load 1 s, on screen 5 s, AllowAppOpen 2 s
        EXPECT_EQ(s.Hints(), completes ? 1 : 0);
        // The counter event goes with the payout: a skipped ad sends no event at all, rather than
        // one with a zero.
        EXPECT_EQ(s.Events(), completes ? std::vector<std::string>{"URewardCounter=1"}
                                        : std::vector<std::string>{});
        EXPECT_FALSE(s.ads->IsRewardAdLoad);
        EXPECT_FALSE(s.ads->isAdShowing);
        // U is the sole network switched on, so the rotation has to offer it again after a skip as
        // well as after a completed ad.
        EXPECT_EQ(Letters(s.ads->RewardAdsLoaded), "U");
        EXPECT_THAT(s.Log(),
                    Contains(std::string("OnUnityAdsShowComplete: [") +
                             (completes ? "COMPLETED" : "SKIPPED") + "]: Rewarded_Android"));
    }
}

TEST(UnityAdsAdapter, InterstitialCompletionCountsAndTakesTheFirstBannerDown) {
    SandboxAds s;
    s.Start(SandboxAds::Only("U"));
    s.ads->DestroyAndLoadAgainBanner(true, false);
    s.world->RunFor(0.6);
    EXPECT_TRUE(s.presenter->BannerShown('U'));
    s.ads->InterstitialAdsShow(false);
    // About 1 s of loading and the interstitial's 3 s on screen make 4 s, so 4.2 s ends just after
    // the completion callback.
    s.world->RunFor(4.2);
    EXPECT_THAT(s.Events(), ElementsAre("UInterstitialCounter=1"));
    EXPECT_TRUE(s.ddol->isGameStart);
    EXPECT_TRUE(s.ddol->IsBannerFirstTime);
    // The banner was up before the ad, as checked above, so it is the completion that took it
    // down.
    EXPECT_FALSE(s.presenter->BannerShown('U'));
    EXPECT_EQ(Letters(s.ads->InterstitialAdsLoaded), "U");
}

TEST(UnityAdsAdapter, HidingTheBannerKeepsItsPendingAnswer) {
    SandboxAds s(R"({"script": [{"network": "U", "format": "banner", "event": "load",
                                 "outcome": "fail"}]})");
    s.Start(SandboxAds::Only("UG"));
    s.ads->DestroyAndLoadAgainBanner(true, false);   // U asked
    // No time runs between the two calls, so the hide meets a request that has had no answer yet.
    s.ads->DestroyAndLoadAgainBanner(false, false);  // hidden, not destroyed
    s.world->RunFor(0.6);
    // The failure still arrives and hands the banner to the next network.
    EXPECT_THAT(s.Log(), Contains("Load Failed BANNER: [NO_FILL:Banner_Android] No fill."));
    EXPECT_EQ(Letters(s.ads->BannerAdsLoaded), "G");
}

TEST(IronSourceAdapter, RewardFlagIsSetAtRequestAndAVideoThatNeverComesReArmsWhenTheLoaderGoes) {
    // With a fill of 0.0 no video becomes available, and ironSource reports no rewarded load
    // failure. That leaves the loader's 6 s timer as the one thing that can release the flag and
    // arm the rotation.
    SandboxAds s(R"({"networks": {"I": {"rewarded": {"fill": 0.0}}}})");
    s.Start(SandboxAds::Only("IG"));
    s.ads->RewardAdsShow();
    EXPECT_TRUE(s.ads->IsRewardAdLoad);  // before any answer
    EXPECT_TRUE(s.ads->LoaderShown());
    // At 5.9 s the loader is still up and the rotation still empty. The next 0.2 s reach 6.1 s and
    // cross its limit, so the two groups of checks pin the change to the timer.
    s.world->RunFor(5.9);
    EXPECT_TRUE(s.ads->IsRewardAdLoad);
    EXPECT_TRUE(s.ads->RewardAdsLoaded.empty());
    s.world->RunFor(0.2);
    EXPECT_FALSE(s.ads->LoaderShown());  // only its 6 s timer hid it
    EXPECT_FALSE(s.ads->IsRewardAdLoad);
    EXPECT_EQ(Letters(s.ads->RewardAdsLoaded), "G");  // a plain request, not a fallback
    EXPECT_EQ(s.ads->RetryCount[2], 0);
    EXPECT_TRUE(s.presenter->shown().empty());
}

TEST(IronSourceAdapter, RewardedVideoShownWhileTheLoaderIsUpPaysOnTheRewardEvent) {
    SandboxAds s;
    s.Start(SandboxAds::Only("I"));
    s.play->isResetreward = true;
    s.ads->RewardAdsShow();
    s.world->RunFor(1.05);
    EXPECT_EQ(s.Shown(AdFormat::Rewarded), 1);
    EXPECT_FALSE(s.ads->LoaderShown());
    // 1.05 + 5.1 = 6.15 s, just past 1 s of loading and 5 s on screen. The 2 s app-open guard is
    // still running then, so isAdShowing is not checked here.
    s.world->RunFor(5.1);
    EXPECT_EQ(s.world->prefs().GetInt(Prefs_Keys::Reset), 1);
    EXPECT_THAT(s.Events(), ElementsAre("IRewardCounter=1"));
    EXPECT_FALSE(s.ads->IsRewardAdLoad);
    EXPECT_EQ(Letters(s.ads->RewardAdsLoaded), "I");
}

TEST(IronSourceAdapter, InterstitialCloseAndTheLateLoad) {
    SandboxAds s(R"({"script": [{"network": "I", "format": "interstitial", "event": "load",
                                 "outcome": "ok", "delay": 7}]})");
    s.Start(SandboxAds::Only("I"));
    s.ads->InterstitialAdsShow(false);
    // The scripted load answers at 7 s, after the loader's 6 s, so 7.1 s sees the ad loaded with
    // no loader left to show it.
    s.world->RunFor(7.1);
    EXPECT_TRUE(s.ads->IsInterstitialAdLoad);  // kept, the loader had gone
    EXPECT_TRUE(s.presenter->shown().empty());
    // Found not ready later: a plain request re-arms.
    IronSourceAds::Instance->ShowInterstitial();
    // The show reaches the presenter only when the world runs: nothing right after the call, one
    // ad 0.1 s later.
    EXPECT_EQ(s.Shown(AdFormat::Interstitial), 0);
    s.world->RunFor(0.1);
    EXPECT_EQ(s.Shown(AdFormat::Interstitial), 1);  // it was ready: shown
    s.world->RunFor(3.1);
    EXPECT_THAT(s.Events(), ElementsAre("IInterstitialCounter=1"));
    EXPECT_TRUE(s.ddol->isGameStart);
    EXPECT_EQ(Letters(s.ads->InterstitialAdsLoaded), "I");
    // The kept ad was used up above. A call with nothing ready must leave the flag down, or a
    // later offer would count on an ad that does not exist.
    IronSourceAds::Instance->ShowInterstitial();  // nothing ready now
    EXPECT_FALSE(s.ads->IsInterstitialAdLoad);
}

TEST(IronSourceAdapter, PauseStateReachesTheSdk) {
    SandboxAds s;
    s.Start(SandboxAds::Only("I"));
    EXPECT_EQ(s.ironSource->appKey(), "k");
    s.backend.Pause();
    // Each change gets a step of its own. The SDK must then have heard exactly two states, true
    // for the pause and false for the resume, with no extra one from start-up.
    s.world->Step();
    s.backend.Resume();
    s.world->Step();
    EXPECT_THAT(s.ironSource->pauses(), ElementsAre(true, false));
}

}  // namespace
