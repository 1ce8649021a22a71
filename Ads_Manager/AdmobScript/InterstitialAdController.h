#pragma once
// AdMob interstitials: load, then show while the loader is up or the start-up interstitial is
// wanted; the close and show-failure answers to the ad manager.
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AdmobSdk.h"
#include "services/AnalyticsService.h"

class InterstitialAdController : public engine::Component {
  public:
    std::shared_ptr<services::AdmobFullScreenAd> _interstitialAd;
    std::int32_t Icounter = 0;
    static inline InterstitialAdController* Instance = nullptr;
    std::shared_ptr<services::AdmobSdk> sdk;
    std::shared_ptr<services::AnalyticsService> analytics;

    void Awake() override { instance_.Claim(*this); }
    void LoadInterstitial();
    void ShowInterstitial();
    void DestroyAd();

  private:
    void Subscribe(services::AdmobFullScreenAd& ad);
    engine::InstanceClaim<InterstitialAdController> instance_{Instance};
};
