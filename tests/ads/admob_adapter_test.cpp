// The AdMob adapter over the sandbox SDK: consent and start-up, the interstitial's and the
// rewarded ad's answers to the manager, the app-open ad on return, the banner's destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Ads_Manager/AdmobScript/AppOpenAdController.h"
#include "Ads_Manager/AdmobScript/BannerViewController.h"
#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"
#include "Ads_Manager/AdmobScript/InterstitialAdController.h"
#include "Ads_Manager/AdmobScript/RewardedAdController.h"
#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using services::AdFormat;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each case builds a fresh world and checks three results of one consent answer: the log line, the
// adapter's initialised flag and whether G is in the interstitial rotation. A refusal or an error
// has to leave G out of the rotation, not merely log something.
TEST(AdmobAdapter, ConsentDecidesWhetherTheSdkStartsInTime) {
    struct Case {
        const char* consent;
        bool ready;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"status": "obtained"})", true, "Google Mobile Ads consent updated: Obtained"},
        {R"({"status": "not_required"})", true, "Google Mobile Ads consent updated: NotRequired"},
        {R"({"status": "required", "form": "accept"})", true,
         "Google Mobile Ads consent updated: Obtained"},
        {R"({"status": "required", "form": "decline"})", false,
         "Google Mobile Ads consent updated: Required"},
        {R"({"status": "required", "form": "error"})", false,
         "Failed to gather consent with error: The consent form could not be shown."},
        {R"({"status": "error"})", false,
         "Failed to gather consent with error: Consent information could not be updated."},
        // The form is still open when the manager weeds out networks that are not ready.
        {R"({"status": "required", "form": "accept", "delay": 2})", false,
         "Google Mobile Ads gathering consent."},
    };
    for (const Case& c : cases) {
        // The case's text is spliced in as raw JSON, so it must be a whole object; the three
        // braces after it close G, networks and the document.
        SandboxAds s(std::string(R"({"networks": {"G": {"consent": )") + c.consent + "}}}");
        s.Start(SandboxAds::Only("G"));
        EXPECT_THAT(s.Log(), Contains(c.logged)) << c.consent;
        EXPECT_EQ(GoogleMobileAdsController::Instance->_isInitialized, c.ready) << c.consent;
        EXPECT_EQ(Letters(s.ads->InterstitialAdsLoaded), c.ready ? "G" : "") << c.consent;
    }
}

TEST(AdmobAdapter, StartUpFailureIsLoggedAndLeavesItNotReady) {
    SandboxAds s(R"({"networks": {"G": {"init": {"ok": false}}}})");
    s.Start(SandboxAds::Only("G"));
    const auto log = s.Log();
    EXPECT_THAT(log, Contains("Google Mobile Ads initialization failed."));
    EXPECT_FALSE(GoogleMobileAdsController::Instance->_isInitialized);
    // The network is gone from the configured sequence itself, so later re-arming from that
    // sequence cannot bring it back.
    EXPECT_TRUE(s.ads->Intersitial_Sequence.empty());
    // No app-open load may be started by an SDK that failed to start.
    EXPECT_EQ(AppOpenAdController::Instance->loadsStarted(), 0);
}

TEST(AdmobAdapter, ConsentFromAnEarlierRunStartsTheSdkTwiceAndCompletesOnce) {
    SandboxAds s;  // "obtained": both the start and the consent completion ask
    s.Start(SandboxAds::Only("G"));
    EXPECT_EQ(s.admob->initializeCalls(), 2);
    EXPECT_TRUE(s.admob->eventsOnMainLoop());
    EXPECT_THAT(s.admob->testDevices(), Contains("SIMULATOR"));
    // Taken once and kept, because Log() empties the world's log: a second call would miss the
    // lines matched by the first.
    const auto log = s.Log();
    EXPECT_THAT(log, Contains("Adapter GADMobileAds is Ready"));
    EXPECT_THAT(log, Contains("<color=green>Google Mobile Ads initialization complete.</color>"));
}

// Follows one start-up interstitial from request to close and then a second, ordinary one. The
// banner is brought up first so that its removal by the first close can be seen.
TEST(AdmobAdapter, StartUpInterstitialClosesTheStartUpPhaseAndCountsOnce) {
    SandboxAds s;
    s.Start(SandboxAds::Only("G", /*openInt=*/true));
    s.ads->DestroyAndLoadAgainBanner(true, false);
    s.world->RunFor(1.0);
    EXPECT_TRUE(s.presenter->BannerShown('G'));
    s.ads->InterstitialAdsShow(false);
    EXPECT_FALSE(s.ads->LoaderShown());  // Open_Int: no loader
    // Long enough for the load to arrive and the ad to open, but not for it to close, so the
    // checks below see it on screen.
    s.world->RunFor(1.1);
    EXPECT_EQ(s.Shown(AdFormat::Interstitial), 1);
    EXPECT_TRUE(s.ads->isAdShowing);
    s.UntilNoAdShows();
    s.world->RunFor(0.1);
    EXPECT_TRUE(s.ddol->isGameStart);
    EXPECT_TRUE(s.ddol->IsBannerFirstTime);
    EXPECT_FALSE(s.presenter->BannerShown('G'));  // the first interstitial took it down
    EXPECT_FALSE(s.ads->OpenInt());
    EXPECT_FALSE(s.ads->IsInterstitialAdLoad);
    EXPECT_EQ(Letters(s.ads->InterstitialAdsLoaded), "G");
    EXPECT_THAT(s.Log(), Contains("Interstitial ad full screen content closed."));
    EXPECT_THAT(s.Events(), ElementsAre("InterstitialCounter=1"));
    // The flag outlives the ad on purpose: closing it resumes the app, and a cleared flag would
    // let that resume bring an app-open ad. It is still set 0.1 s after the close and clear 2.1 s
    // later.
    EXPECT_TRUE(s.ads->isAdShowing);
    s.world->RunFor(2.1);  // AllowAppOpen
    EXPECT_FALSE(s.ads->isAdShowing);

    s.ads->InterstitialAdsShow(false);
    s.world->RunFor(5);
    // Events() empties the records, so a single entry here shows that the second ad was counted
    // once, on top of the first one's 1.
    EXPECT_THAT(s.Events(), ElementsAre("InterstitialCounter=2"));
}

// The 7 s load delays are chosen to outlast the loader, which has gone by 6.05 s. An ad that
// arrives with no loader up must not spring onto the screen over the game.
TEST(AdmobAdapter, ALoadAfterTheLoaderHasGoneIsKeptNotShown) {
    SandboxAds s(
        R"({"networks": {"G": {"interstitial": {"delay": 7}, "rewarded": {"delay": 7}}}})");
    s.Start(SandboxAds::Only("G"));
    s.ads->InterstitialAdsShow(false);
    EXPECT_TRUE(s.ads->LoaderShown());
    s.world->RunFor(6.05);
    EXPECT_FALSE(s.ads->LoaderShown());
    // Brings the total to 7.55 s, past the load's arrival at 7 s.
    s.world->RunFor(1.5);
    EXPECT_TRUE(s.ads->IsInterstitialAdLoad);
    EXPECT_TRUE(InterstitialAdController::Instance->_interstitialAd);
    s.ads->RewardAdsShow();
    s.world->RunFor(8);
    EXPECT_TRUE(s.ads->IsRewardAdLoad);
    EXPECT_TRUE(s.presenter->shown().empty());
    // The interstitial rotation stays unarmed while the kept ad waits unshown.
    EXPECT_TRUE(s.ads->InterstitialAdsLoaded.empty());
    // The rewarded offers do not wait for it: the rotation was armed again when the loader went.
    EXPECT_EQ(Letters(s.ads->RewardAdsLoaded), "G");
}

// G's scripted failure sends the request on to Unity in two ways. Before the game starts Unity is
// asked at once, which empties the armed list; afterwards the request counts 1 against a skip of
// 3, so Unity stays armed and unasked.
TEST(AdmobAdapter, InterstitialLoadFailureFallsBackUnderTheStartUpRuleOnlyBeforeTheGameStarts) {
    for (const bool gameStarted : {false, true}) {
        SandboxAds s(R"({"script": [{"network": "G", "format": "interstitial", "event": "load",
                                     "outcome": "fail"}]})");
        nlohmann::json doc = SandboxAds::Only("GU", /*openInt=*/true);
        doc["AdsSequence"]["Interstitial_Skip"] = 3;
        s.Start(doc);
        // Set after Start so that both runs arm the same way and differ only in the rule used for
        // the fallback.
        s.ddol->isGameStart = gameStarted;
        s.ads->InterstitialAdsShow(false);
        s.world->RunFor(1.1);
        // Started: the fallback is a skippable request and only counts.
        EXPECT_EQ(s.ads->Int_Counter, gameStarted ? 1 : 0);
        // The retry counters are indexed by format: the tests here read 0 for banners, 1 for
        // interstitials and 2 for rewarded ads.
        EXPECT_EQ(s.ads->RetryCount[1], 1);
        // Not started: at the chain's last turn Open_Int goes first, then Unity is asked.
        EXPECT_EQ(s.ads->OpenInt(), gameStarted);
        EXPECT_EQ(Letters(s.ads->InterstitialAdsLoaded), gameStarted ? "U" : "");
    }
}

// Runs the same rewarded ad with a viewer who finishes and one who skips. Both are counted as a
// close, but the payout hangs on the reward event alone.
TEST(AdmobAdapter, RewardPaysOnTheRewardEventOnceAndASkipPaysNothing) {
    for (const bool completes : {true, false}) {
        SandboxAds s(std::string(R"({"networks": {"G": {"rewarded": {"viewer": ")") +
                     (completes ? "complete" : "skip") + R"("}}}})");
        s.Start(SandboxAds::Only("G"));
        // Two payout flags are raised together to show that one reward serves both, a hint and a
        // reset.
        s.play->isHint_reward = true;
        s.play->isResetreward = true;
        s.ads->RewardAdsShow();
        s.world->RunFor(1.1);
        EXPECT_THAT(s.Log(), Contains("<color=blue>G REWARD DONE</color>"));
        EXPECT_EQ(s.Shown(AdFormat::Rewarded), 1);
        EXPECT_FALSE(s.ads->LoaderShown());  // hidden when the ad opened
        s.world->RunFor(5.1);
        EXPECT_EQ(s.Hints(), completes ? 1 : 0);
        EXPECT_EQ(s.world->prefs().GetInt(Prefs_Keys::Reset), completes ? 1 : 0);
        EXPECT_THAT(s.Events(), ElementsAre("RewardCounter=1"));  // counted at the close
        EXPECT_FALSE(s.ads->IsRewardAdLoad);
        EXPECT_EQ(Letters(s.ads->RewardAdsLoaded), "G");
        // Further time with no new request: a payout flag left raised or a repeated callback would
        // show up as a second hint.
        s.world->RunFor(10);
        EXPECT_EQ(s.Hints(), completes ? 1 : 0);
    }
}

TEST(AdmobAdapter, RewardLoadFailureMovesToTheNextNetworkAndAsksItAtOnce) {
    SandboxAds s(R"({"script": [{"network": "G", "format": "rewarded", "event": "load",
                                 "outcome": "fail"}]})");
    s.Start(SandboxAds::Only("GU"));
    s.ads->RewardAdsShow();
    s.world->RunFor(1.05);
    EXPECT_THAT(s.Log(), Contains("<color=blue>G REWARD FAIl</color>"));
    EXPECT_EQ(s.ads->RetryCount[2], 1);
    EXPECT_TRUE(s.ads->RewardAdsLoaded.empty());  // Unity took it
    // The first wait ended just after G's failure; this one gives Unity's own load time to arrive
    // and open.
    s.world->RunFor(1.1);
    // Asserted rather than expected, because the next line indexes the first shown ad and would
    // read past the end of an empty list.
    ASSERT_EQ(s.Shown(AdFormat::Rewarded), 1);
    EXPECT_EQ(s.presenter->shown()[0].ad.network, 'U');
}

// The first case meets the three conditions and each later one breaks exactly one of them, so a
// failure points at the condition that was ignored.
TEST(AdmobAdapter, AppOpenOnResumeOnlyAfterTheStartUpWithAdmobOnAndNoAdShowing) {
    struct Case {
        bool gameStarted, adShowing, admobOn;
        bool shown;
    };
    const Case cases[] = {
        {true, false, true, true},
        {false, false, true, false},
        {true, true, true, false},
        {true, false, false, false},
    };
    for (const Case& c : cases) {
        SandboxAds s;
        s.Start(SandboxAds::Only("G"));
        s.world->RunFor(1.1);  // the first app-open ad has loaded
        s.ddol->isGameStart = c.gameStarted;
        s.ads->isAdShowing = c.adShowing;
        // Switched off only now, after the adapter started and its app-open ad loaded; it is the
        // switch that must hold the ad back, not a missing ad.
        s.ads->adsConfig->admobConfig.Admob = c.admobOn;
        // Drops the start-up lines, since the exact matches below allow nothing but what the pause
        // and resume write.
        s.Log();
        // A step follows each change so that the pause is delivered to components before the
        // resume arrives.
        s.backend.Pause();
        s.world->Step();
        s.backend.Resume();
        s.world->Step();
        s.world->RunFor(0.1);
        EXPECT_EQ(s.Shown(AdFormat::AppOpen), c.shown ? 1 : 0);
        if (!c.shown) {
            EXPECT_THAT(s.Log(), ElementsAre("Game paused", "Game resumed"));
            continue;
        }
        // The app-open ad pauses the app in its turn.
        EXPECT_THAT(s.Log(), ElementsAre("Game paused", "Game resumed", "Game paused"));
        // Closed: counted, and the next one loads 3 s later; with none loaded, only a log line.
        s.UntilNoAdShows();
        s.world->RunFor(0.1);
        EXPECT_THAT(s.Events(), ElementsAre("AppopenCounter=1"));
        // The object is still held after the close, but it is spent: a shown ad cannot be shown
        // again.
        EXPECT_FALSE(AppOpenAdController::Instance->_appOpenAd->CanShowAd());
        s.backend.Pause();
        s.world->Step();
        s.backend.Resume();
        s.world->Step();
        EXPECT_THAT(s.Log(), Contains("App open ad is not ready yet."));
        // Covers the 3 s wait and the new load's own delay.
        s.world->RunFor(4.0);
        EXPECT_TRUE(AppOpenAdController::Instance->_appOpenAd->CanShowAd());
    }
}

TEST(AdmobAdapter, BannerShowCountsOnlyAnExistingView) {
    SandboxAds s;
    s.Start(SandboxAds::Only("G"));
    BannerViewController& b = *BannerViewController::Instance;
    b.ShowAd();  // no view yet: nothing
    EXPECT_THAT(s.Events(), ElementsAre());
    s.ads->DestroyAndLoadAgainBanner(true, false);
    // The banner appears by itself once loaded, and that appearance adds no count: the two events
    // checked at the end come from the two explicit ShowAd calls.
    s.world->RunFor(0.6);
    EXPECT_TRUE(s.presenter->BannerShown('G'));
    b.HideAd();
    EXPECT_FALSE(s.presenter->BannerShown('G'));
    b.ShowAd();
    // Called on a banner already visible, and it still counts.
    b.ShowAd();
    EXPECT_TRUE(s.presenter->BannerShown('G'));
    EXPECT_THAT(s.Events(), ElementsAre("BannerCounter=1", "BannerCounter=2"));
}

// A fill of 0.0 makes the banner load fail, so an answer that got through would be noticed: it
// would raise the retry count and send the request on to U. No step runs between the two calls, so
// the answer cannot come in before the view is destroyed.
TEST(AdmobAdapter, DestroyingTheBannerDropsItsPendingAnswer) {
    SandboxAds s(R"({"networks": {"G": {"banner": {"fill": 0.0}}}})");
    s.Start(SandboxAds::Only("GU"));
    s.ads->DestroyAndLoadAgainBanner(true, false);   // G asked; its failure would move to U
    s.ads->DestroyAndLoadAgainBanner(false, false);  // taken down before the answer
    s.world->RunFor(2);
    EXPECT_EQ(s.host->Counted('G', AdFormat::Banner, "loads"), 1);
    // Zero failures beside one load shows that the answer was dropped before the host counted it,
    // not merely ignored by the manager.
    EXPECT_EQ(s.host->Counted('G', AdFormat::Banner, "loadFailures"), 0);
    EXPECT_EQ(s.host->Counted('U', AdFormat::Banner, "loads"), 0);
    EXPECT_EQ(s.ads->RetryCount[0], 0);
}

// The SDK holds an ad while it is on the screen: one the app lets go of meanwhile (a later
// load took its place) still ends, pays and says so, and the app resumes.
TEST(AdmobAdapter, AShownAdTheAppLetsGoOfStillEndsAndPays) {
    SandboxAds s;
    std::shared_ptr<services::AdmobFullScreenAd> ad;
    // Goes straight to the SDK, past the adapter, so that the test's own pointer is the one that
    // stands for the app's hold on the ad.
    s.admob->LoadRewarded("unit", [&](std::shared_ptr<services::AdmobFullScreenAd> loaded,
                                      std::optional<std::string>) { ad = std::move(loaded); });
    s.world->RunFor(1.1);
    ASSERT_TRUE(ad);
    bool rewarded = false, closed = false;
    // The callbacks capture the flags and not the ad; a captured pointer would keep the ad alive
    // and defeat the test.
    ad->OnAdFullScreenContentClosed = [&] { closed = true; };
    ad->Show([&] { rewarded = true; });
    s.world->RunFor(0.1);
    ASSERT_TRUE(s.presenter->FullScreenShowing());
    // Let go only once the ad is confirmed on screen; from here the SDK's side must keep it alive
    // until it ends.
    ad.reset();
    s.UntilNoAdShows();
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(closed);
    // An ad destroyed midway could leave the game held for good, so the hold is checked as well as
    // the callbacks.
    EXPECT_FALSE(s.world->gameHeld());
}

}  // namespace
