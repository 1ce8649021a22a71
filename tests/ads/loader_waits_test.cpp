// The loader's hide belongs to the wait it was set for, and an interstitial that loaded after
// its loader went is not lost: the next interstitial request shows it.
#include <gtest/gtest.h>

#include <string>

#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using services::AdFormat;

namespace {

TEST(LoaderWaits, AnAdOpeningDropsTheHidesFromBeforeItTheBackgroundDoesNot) {
    const int ad = 0;
    struct Case {
        const char* name;
        bool adOpens;  // else the platform sends the app away
    };
    for (const Case c : {Case{"an ad opens", true}, Case{"the app is sent away", false}}) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.ads->StartLoader();
        w.world->RunFor(1.0);
        if (c.adOpens) {
            w.world->PauseApp(&ad);
            w.world->Step();
            EXPECT_FALSE(w.ads->LoaderShown()) << "the ad's screen covers it";
            w.world->ResumeApp(&ad);
        } else {
            w.backend.Pause();
            w.world->RunFrames(30);
            EXPECT_TRUE(w.ads->LoaderShown());
            w.backend.Resume();
        }
        w.world->Step();
        if (!c.adOpens) {
            // The wait goes on where it stood: its hide comes 6 s of game time after the call.
            w.world->RunFor(4.8);
            EXPECT_TRUE(w.ads->LoaderShown());
            w.world->RunFor(0.3);
            EXPECT_FALSE(w.ads->LoaderShown());
            continue;
        }
        w.ads->StartLoader();  // a new wait, 1 s after the first began
        w.world->RunFor(5.8);  // past the first call's 6 s
        EXPECT_TRUE(w.ads->LoaderShown()) << "an earlier wait's hide ended this one";
        w.world->RunFor(0.3);
        EXPECT_FALSE(w.ads->LoaderShown());
    }
}

TEST(LoaderWaits, AnInterstitialKeptAfterItsLoaderWentShowsAtTheNextRequest) {
    for (const char* network : {"G", "U", "I"}) {
        SCOPED_TRACE(network);
        SandboxAds s(std::string(R"({"networks": {")") + network +
                     R"(": {"interstitial": {"delay": 7, "closeAfter": 2}}}})");
        nlohmann::json doc = SandboxAds::Only(network);
        doc["AdsSequence"]["Interstitial_Skip"] = 1;
        s.Start(doc);
        s.ads->InterstitialAdsShow(false);
        s.world->RunFor(7.5);
        // As before: it came after the loader's 6 s, so it is kept and not shown.
        EXPECT_TRUE(s.ads->IsInterstitialAdLoad);
        EXPECT_EQ(s.Shown(AdFormat::Interstitial), 0);
        EXPECT_EQ(s.ads->StateJson()["keptInterstitial"], network);
        const int loads = s.host->Counted(network[0], AdFormat::Interstitial, "loads");

        s.ads->InterstitialAdsShow(true);  // passed over by the skip cap, as any request
        s.world->RunFor(0.5);
        EXPECT_EQ(s.Shown(AdFormat::Interstitial), 0);
        s.ads->InterstitialAdsShow(true);
        s.world->RunFor(0.5);
        EXPECT_EQ(s.Shown(AdFormat::Interstitial), 1) << "the kept ad has this turn";
        EXPECT_EQ(s.host->Counted(network[0], AdFormat::Interstitial, "loads"), loads)
            << "asked for a new one instead";
        s.UntilNoAdShows();
        s.world->RunFor(0.5);
        EXPECT_FALSE(s.ads->IsInterstitialAdLoad);
        EXPECT_EQ(s.ads->StateJson()["keptInterstitial"], "");
        EXPECT_EQ(Letters(s.ads->InterstitialAdsLoaded), network) << "armed again after it";
    }
}

}  // namespace
