/*
 * Puts banner, interstitial and rewarded ads of one network behind the common adapter interface. A
 * single object is the engine component, the adapter and the SDK's listener, so a request and the
 * callbacks that answer it work on the same fields. Contract calls with general names forward to
 * this class's own show and hide methods. Readiness and banner visibility are answered from two
 * flags, both false in a new adapter, without a call into the SDK.
 */
#pragma once
// The Unity Ads adapter: initialises the SDK with the configuration's game id and is its own
// listener for initialisation, loads and shows. Every callback compares its unit with each of
// the three units in use, independently.
#include <cstdint>
#include <memory>
#include <string>

#include "Ads_Manager/Ad_Network_Adapter.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AnalyticsService.h"
#include "services/UnityAdsSdk.h"

struct AdServices;

class UnityAds : public engine::Component,
                 public Ad_Network_Adapter,
                 public services::IUnityAdsInitializationListener,
                 public services::IUnityAdsLoadListener,
                 public services::IUnityAdsShowListener {
  public:
    std::string _androidAdUnitIdBanner = "Banner_Android";
    std::string _androidAdUnitIdInterstitial = "  Interstitial_Android";
    std::string _androidAdUnitIdReward = "Rewarded_Android";
    // Unlike the Android ids above, these three start empty, so reading one before it is assigned
    // yields an empty unit id.
    std::string _adUnitIdBanner;
    std::string _adUnitIdInterstitial;
    std::string _adUnitIdReward;
    // IsReady returns this flag as it is, so callers see the adapter as not ready until it is set.
    bool isInitialized = false;
    // Non-owning and null at program start, so users must check it. Being inline, it is one
    // pointer shared by all files that include this header.
    static inline UnityAds* Instance = nullptr;
    std::int32_t URcounter = 0;
    std::int32_t UIcounter = 0;
    std::shared_ptr<services::UnityAdsSdk> sdk;
    std::shared_ptr<services::AnalyticsService> analytics;

    // The adapter object; empty without a Unity Ads SDK.
    static engine::Prefab Template(const AdServices& services);

    void Awake() override;
    void Start() override;
    void InitializeAds();
    void LoadInterstitial() override;
    nlohmann::json State() const override;
    void LoadReward() override;
    void ShowLoadedInterstitial() override { ShowInterstitial(); }
    void ShowInterstitial();
    void ShowReward();
    void LoadBanner() override;
    void HideBanner();

    // The adapter contract.
    bool IsReady() const override { return isInitialized; }
    void TakeDownBanner() override { HideBanner(); }
    bool BannerOnShow() const override { return bannerOnShow_; }

    void OnInitializationComplete() override;
    void OnInitializationFailed(services::UnityAdsError error, const std::string& message) override;
    void OnUnityAdsAdLoaded(const std::string& adUnit) override;
    void OnUnityAdsFailedToLoad(const std::string& adUnit, services::UnityAdsError error,
                                const std::string& message) override;
    void OnUnityAdsShowFailure(const std::string& adUnit, services::UnityAdsError error,
                               const std::string& message) override;
    void OnUnityAdsShowStart(const std::string& adUnit) override;
    void OnUnityAdsShowClick(const std::string& adUnit) override;
    void OnUnityAdsShowComplete(const std::string& adUnit,
                                services::UnityAdsCompletionState state) override;

    // Returns a reference into the adapter: copy the string if it has to outlive this object.
    const std::string& gameId() const { return GAME_ID; }
    bool testModeOn() const { return testMode; }

  private:
    std::string GAME_ID;
    services::UnityAdsBannerPosition bannerPosition =
        services::UnityAdsBannerPosition::BOTTOM_CENTER;
    bool testMode = true;
    bool bannerOnShow_ = false;
    // Declared last, so it is constructed after the other data members and destroyed before them.
    engine::InstanceClaim<UnityAds> instance_{Instance};
};
