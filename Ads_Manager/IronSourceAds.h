#pragma once
// The ironSource adapter: initialises the SDK with the configuration's app key and answers the
// SDK's banner, interstitial and rewarded-video events. It listens for no rewarded load
// failure: IsRewardAdLoad is set when the video is asked for.
#include <cstdint>
#include <memory>

#include "Ads_Manager/Ad_Network_Adapter.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AnalyticsService.h"
#include "services/IronSourceSdk.h"

struct AdServices;

class IronSourceAds : public engine::Component, public Ad_Network_Adapter {
  public:
    static inline IronSourceAds* Instance = nullptr;
    bool isInitialized = false;
    std::shared_ptr<services::IronSourceSdk> sdk;
    std::shared_ptr<services::AnalyticsService> analytics;

    // The adapter object; empty without an ironSource SDK.
    static engine::Prefab Template(const AdServices& services);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void LoadBanner() override;
    void DestroyBanner();
    void LoadInterstitial() override;
    void ShowInterstitial();
    void LoadRewarded();
    void ShowRewarded();
    void SdkInitialized();

    // The adapter contract.
    bool IsReady() const override { return isInitialized; }
    void TakeDownBanner() override { DestroyBanner(); }
    bool BannerOnShow() const override { return bannerOnShow_; }
    nlohmann::json State() const override;
    void LoadReward() override { LoadRewarded(); }
    void ShowLoadedInterstitial() override { ShowInterstitial(); }

    void BannerOnAdLoadedEvent();
    void BannerOnAdLoadFailedEvent(const services::IronSourceError& error);
    void InterstitialOnAdReadyEvent();
    void InterstitialOnAdLoadFailed(const services::IronSourceError& error);
    void InterstitialOnAdShowFailedEvent(const services::IronSourceError& error);
    void InterstitialOnAdClosedEvent();
    void RewardedVideoOnAdOpenedEvent();
    void RewardedVideoOnAdClosedEvent();
    void RewardedVideoOnAdAvailable();
    void RewardedVideoOnAdShowFailedEvent(const services::IronSourceError& error);
    void RewardedVideoOnAdRewardedEvent();

    std::int32_t interstitialsClosed() const { return IIcounter; }
    std::int32_t rewardedClosed() const { return IRcounter; }

  private:
    std::int32_t IIcounter = 0;
    std::int32_t IRcounter = 0;
    bool bannerOnShow_ = false;
    engine::InstanceClaim<IronSourceAds> instance_{Instance};
};
