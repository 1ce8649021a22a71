#pragma once
// AdMob's app-open ad, shown when the app comes back to the foreground. It is in no rotation and
// leaves isAdShowing, the loader and the rotations alone. Its loads form one chain: a failed one
// is asked again after a pause that grows while loads keep failing.
#include <cstdint>
#include <memory>

#include "Ads_Manager/RetryPause.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AdmobSdk.h"
#include "services/AnalyticsService.h"

class AppOpenAdController : public engine::Component {
  public:
    std::shared_ptr<services::AdmobFullScreenAd> _appOpenAd;
    std::int32_t Acounter = 0;
    static inline AppOpenAdController* Instance = nullptr;
    std::shared_ptr<services::AdmobSdk> sdk;
    std::shared_ptr<services::AnalyticsService> analytics;

    AppOpenAdController();
    void Awake() override { instance_.Claim(*this); }
    void OnApplicationPause(bool paused) override;
    void LoadAppOpen();
    void ShowAd();
    void DestroyAd();
    int loadsStarted() const { return loadsStarted_; }

  private:
    void Subscribe(services::AdmobFullScreenAd& ad);
    int loadsStarted_ = 0;
    bool loading_ = false;
    // Whether the platform sent the app away when it was last paused, or has since: only then
    // is the resume a return to the foreground (an ad's own end is none).
    bool pausedInBackground_ = false;
    std::uint64_t sentAwayAtPause_ = 0;
    RetryPause retry_;
    engine::InstanceClaim<AppOpenAdController> instance_{Instance};
};
