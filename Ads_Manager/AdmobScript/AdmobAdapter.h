#pragma once
// The AdMob adapter's one face to the ad manager, over its controllers' Instances.
#include "Ads_Manager/Ad_Network_Adapter.h"
#include "engine/Object.h"

struct AdServices;

class AdmobAdapter : public engine::Component, public Ad_Network_Adapter {
  public:
    // The AdMob adapter object: the consent step, the SDK's start-up, the four ad controllers
    // and this face. Empty without an AdMob SDK.
    static engine::Prefab Template(const AdServices& services);

    bool IsReady() const override;
    void LoadBanner() override;
    void TakeDownBanner() override;
    bool BannerOnShow() const override;
    void LoadInterstitial() override;
    nlohmann::json State() const override;
    void LoadReward() override;
    void ShowLoadedInterstitial() override;
};
