/*
 * Holds the one banner view and whether it has loaded; the adapter reaches it through Instance,
 * which Awake claims.
 */
#pragma once
// AdMob's banner at the bottom of the screen.
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AdmobSdk.h"
#include "services/AnalyticsService.h"

class BannerViewController : public engine::Component {
  public:
    // Null until the first LoadBanner and again after DestroyAd; the controller is its sole owner.
    std::unique_ptr<services::AdmobBannerView> _bannerView;
    std::int32_t Bcounter = 0;
    static inline BannerViewController* Instance = nullptr;
    std::shared_ptr<services::AdmobSdk> sdk;
    std::shared_ptr<services::AnalyticsService> analytics;

    void Awake() override { instance_.Claim(*this); }
    void OnDestroy() override;
    void LoadBanner();
    void DestroyAd();
    void ShowAd();
    void HideAd();
    void LogResponseInfo();
    // Follows the view's load event and goes back to false in DestroyAd.
    bool Loaded() const { return loaded_; }

  private:
    void CreateBannerView();
    bool loaded_ = false;
    engine::InstanceClaim<BannerViewController> instance_{Instance};
};
