// Formats that ask again by themselves after a failed load (AdMob's app-open ad, the native
// panel) ask in one chain, after a pause that doubles from 1 s up to 60 s and starts again at
// 1 s after a fill: no storm of requests while a network has nothing to give.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "Ads_Manager/AdmobScript/AppOpenAdController.h"
#include "Ads_Manager/NativeAdsManager.h"
#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using services::AdFormat;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Game times of the loads of `format` asked for while `seconds` pass.
std::vector<double> LoadTimes(SandboxAds& s, AdFormat format, double seconds) {
    std::vector<double> at;
    int seen = s.host->Counted('G', format, "loads");
    const double end = s.world->time().time + seconds;
    while (s.world->time().time < end) {
        s.world->Step();
        for (const int n = s.host->Counted('G', format, "loads"); seen < n; ++seen)
            at.push_back(s.world->time().time);
    }
    return at;
}

std::vector<double> Gaps(const std::vector<double>& at) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    return gaps;
}

// Each gap doubles the one before, from `first`, up to 60 s (one frame of slack each).
void ExpectDoublingPauses(const std::vector<double>& gaps, double first) {
    double want = first;
    for (const double gap : gaps) {
        EXPECT_NEAR(gap, want, 2 * kFrame);
        want = std::min(2 * want, 60.0);
    }
}

TEST(RetryPause, AppOpenLoadsFailingWithoutDelayAskInOneChainWithDoublingPauses) {
    // Consent from an earlier run: the SDK is asked to start twice and completes twice, and
    // only the first completion starts the app-open loads.
    SandboxAds s(R"({"networks": {"G": {"appOpen": {"fill": 0.0, "delay": 0}}}})");
    s.Start(SandboxAds::Only("G"));
    // 3.6 s in: loads at 0.5 s, 1.5 s and 3.5 s (before the pause, 20 s gave thousands).
    EXPECT_EQ(s.host->Counted('G', AdFormat::AppOpen, "loads"), 3);
    const std::vector<double> gaps = Gaps(LoadTimes(s, AdFormat::AppOpen, 310));
    ASSERT_EQ(gaps.size(), 7u);
    ExpectDoublingPauses(gaps, 8.0);
    EXPECT_NEAR(gaps.back(), 60.0, 2 * kFrame);
}

TEST(RetryPause, AFillStartsTheAppOpenPausesAgainAt1s) {
    // Two failures (pauses of 1 and 2 s), then a fill that is kept.
    SandboxAds s(R"({"networks": {"G": {"appOpen": {"fill": 0.0, "delay": 0}}},
                    "script": [{"network": "G", "format": "appOpen", "event": "load", "outcome": "fail"},
                               {"network": "G", "format": "appOpen", "event": "load", "outcome": "fail"},
                               {"network": "G", "format": "appOpen", "event": "load", "outcome": "ok"}]})");
    s.Start(SandboxAds::Only("G"));
    s.world->RunFor(0.5);
    ASSERT_TRUE(AppOpenAdController::Instance->_appOpenAd);
    // Shown on a return to the app and closed 3 s later (the app paused behind it); its next
    // load 3 s of game time after that fails, and the pauses begin again at 1 s rather than 4 s.
    s.ddol->isGameStart = true;
    s.backend.Pause();
    s.world->Step();
    s.backend.Resume();
    s.world->Step();
    ASSERT_EQ(s.Shown(AdFormat::AppOpen), 1);
    const std::vector<double> at = LoadTimes(s, AdFormat::AppOpen, 17);
    ASSERT_EQ(at.size(), 4u);
    ExpectDoublingPauses(Gaps(at), 1.0);
}

struct Panel {
    explicit Panel(SandboxAds& s) {
        object = &s.world->CreateObject("Panel");
        object->SetActive(false);
        engine::GameObject& area = s.world->CreateObject("Ad_Object", &object->transform());
        manager = &object->AddComponent<NativeAdsManager>();
        manager->Ad_Object = area.ref();
    }
    engine::GameObject* object;
    NativeAdsManager* manager;
};

TEST(RetryPause, TheNativePanelRetriesWithDoublingPausesWhileItShows) {
    SandboxAds s(R"({"networks": {"G": {"native": {"fill": 0.0, "delay": 0}}}})");
    s.Start(SandboxAds::Only("G"));
    Panel p(s);
    p.object->SetActive(true);
    const double shown = s.world->time().time;
    std::vector<double> at = LoadTimes(s, AdFormat::Native, 40);
    at.insert(at.begin(), shown);  // the showing's own request
    ASSERT_EQ(at.size(), 6u);      // 1, 2, 4, 8, 16 s
    ExpectDoublingPauses(Gaps(at), 1.0);

    // Hidden, it asks no more; each new showing asks at once and starts the pauses again.
    p.object->SetActive(false);
    EXPECT_TRUE(LoadTimes(s, AdFormat::Native, 120).empty());
    p.object->SetActive(true);
    const double again = s.world->time().time;
    at = LoadTimes(s, AdFormat::Native, 4);
    at.insert(at.begin(), again);
    ASSERT_EQ(at.size(), 3u);
    ExpectDoublingPauses(Gaps(at), 1.0);
}

}  // namespace
