/*
 * Holds one rewarded ad at a time and the services it needs; the adapter calls LoadReward through
 * Instance, which Awake claims.
 */
#pragma once
// AdMob rewarded ads and their payout, made when the viewer earns the reward.
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AdmobSdk.h"
#include "services/AnalyticsService.h"

class RewardedAdController : public engine::Component {
  public:
    // Stays set after the ad has closed, until the next LoadReward destroys and replaces it.
    std::shared_ptr<services::AdmobFullScreenAd> _rewardedAd;
    std::int32_t Rcounter = 0;
    static inline RewardedAdController* Instance = nullptr;
    std::shared_ptr<services::AdmobSdk> sdk;
    std::shared_ptr<services::AnalyticsService> analytics;

    void Awake() override { instance_.Claim(*this); }
    void LoadReward();
    void ShowAd();
    void DestroyAd();

  private:
    void Subscribe(services::AdmobFullScreenAd& ad);
    engine::InstanceClaim<RewardedAdController> instance_{Instance};
};
