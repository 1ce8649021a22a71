#pragma once
// The AdMob adapter's one face to the ad manager, over its controllers' Instances.
#include "Ads_Manager/Ad_Network_Adapter.h"
#include "engine/Object.h"

class AdmobAdapter : public engine::Component, public Ad_Network_Adapter {
  public:
    bool IsReady() const override;
    void LoadBanner() override;
    void TakeDownBanner() override;
    bool BannerOnShow() const override;
    void LoadInterstitial() override;
    nlohmann::json State() const override;
    void LoadReward() override;
};
