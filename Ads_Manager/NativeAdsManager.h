#pragma once
// An AdMob native ad in a panel of the app's own: a fresh request each time the panel shows, the
// ad area shown once an ad has arrived, a new request after a growing pause while loads fail.
#include <memory>

#include "Ads_Manager/RetryPause.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "engine/Ui.h"
#include "services/AdmobSdk.h"

class NativeAdsManager : public engine::Component {
  public:
    engine::Ref<engine::Image> AdsImage;
    engine::Ref<engine::Text> HeadText;
    engine::Ref<engine::Text> BodyText;
    engine::Ref<engine::Text> StoreText;
    engine::Ref<engine::GameObject> Ad_Object;
    static inline NativeAdsManager* Instance = nullptr;
    std::shared_ptr<services::AdmobSdk> sdk;

    NativeAdsManager();
    void Awake() override { instance_.Claim(*this); }
    void OnEnable() override;
    void OnDisable() override;
    void LoadNativeAd();
    void ShowNativeAd();
    void HandleNativeAdLoaded(std::shared_ptr<services::AdmobNativeAd> ad);
    void HandleNativeAdFailedToLoad(const std::string& error);
    void HandleNativeAdClicked();
    void Wait();

    const services::AdmobNativeAd* shownAd() const { return nativeAd.get(); }
    int requests() const { return requests_; }
    int failures() const { return failures_; }

  private:
    std::shared_ptr<services::AdmobNativeAd> nativeAd;
    int requests_ = 0;
    int failures_ = 0;
    RetryPause retry_;
    engine::InstanceClaim<NativeAdsManager> instance_{Instance};
};
