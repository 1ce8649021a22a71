// A full-screen ad is another activity over the app, as on a phone: from its showing to its end
// the app is paused (components hear it once each way), no game time passes and no fade moves,
// while the ad's own time runs on. The resume that follows its end brings no app-open ad.
#include <gtest/gtest.h>

#include <functional>

#include "Ads_Manager/AdmobScript/AppOpenAdController.h"
#include "engine/Ui.h"
#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using services::AdFormat;

namespace {

struct PauseEars : engine::Component {
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

constexpr const char* kTenSecondAds = R"({"networks": {"G": {
    "interstitial": {"closeAfter": 10}, "rewarded": {"closeAfter": 10},
    "appOpen": {"closeAfter": 10}}}})";

// A popup as the persistent manager fades it: a backdrop over a content group.
engine::CanvasGroup& Popup(engine::World& world) {
    engine::GameObject& panel = world.CreateObject("Popup");
    panel.AddComponent<engine::Image>();
    auto& content =
        world.CreateObject("Content", &panel.transform()).AddComponent<engine::CanvasGroup>();
    content.alpha = 0;
    panel.SetActive(false);
    return content;
}

TEST(AdPause, AFullScreenAdPausesTheAppAndTheFadesStandStillUntilItEnds) {
    struct Case {
        const char* name;
        AdFormat format;
        std::function<void(SandboxAds&)> show;
    };
    const Case cases[] = {
        {"interstitial", AdFormat::Interstitial,
         [](SandboxAds& s) { s.ads->InterstitialAdsShow(false); }},
        {"rewarded", AdFormat::Rewarded,
         [](SandboxAds& s) {
             s.ads->SetAdShowing(true);
             s.play->isHint_reward = true;
             s.ads->RewardAdsShow();
         }},
        {"app open", AdFormat::AppOpen,
         [](SandboxAds&) { AppOpenAdController::Instance->ShowAd(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxAds s(kTenSecondAds);
        s.Start(SandboxAds::Only("G"));
        s.world->RunFor(1.1);  // the first app-open ad has loaded
        ASSERT_TRUE(s.ddol->isGameStart);
        auto& ears = s.world->CreateObject("Ears").AddComponent<PauseEars>();
        engine::CanvasGroup& popup = Popup(*s.world);
        s.ddol->StartCoroutine(
            s.ddol->Fade_In_Pop_Up(popup.gameObject().transform().parent()->gameObject()));
        s.world->RunFor(0.4);  // into the fade
        ASSERT_GT(popup.alpha, 0.0f);
        ASSERT_LT(popup.alpha, 0.75f);

        c.show(s);
        for (int i = 0; i < 120 && !s.presenter->FullScreenShowing(); ++i) s.world->Step();
        ASSERT_TRUE(s.presenter->FullScreenShowing());
        EXPECT_EQ(ears.heard, std::vector<bool>{true});
        s.world->Step();  // the frame it showed in ran on; from here the app is paused
        const double gameTime = s.world->time().time;
        const double realTime = s.world->time().unscaledTime;
        const float alpha = popup.alpha;
        for (int i = 0; i < 1200 && s.presenter->FullScreenShowing(); ++i) s.world->Step();
        EXPECT_FALSE(s.presenter->FullScreenShowing());
        EXPECT_NEAR(s.world->time().unscaledTime - realTime, 10.0, 0.05);
        EXPECT_EQ(s.world->time().time, gameTime);
        EXPECT_EQ(popup.alpha, alpha);
        EXPECT_EQ(ears.heard, (std::vector<bool>{true, false}));
        EXPECT_FALSE(s.world->gameHeld());

        s.world->RunFor(1.0);
        EXPECT_EQ(popup.alpha, 1.0f) << "the fade ends once the game runs";
        EXPECT_EQ(s.Shown(AdFormat::AppOpen), c.format == AdFormat::AppOpen ? 1 : 0)
            << "the resume after the ad brought an app-open ad";
        EXPECT_EQ(s.Shown(c.format), 1);
    }
}

}  // namespace
