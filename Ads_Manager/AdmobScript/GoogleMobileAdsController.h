#pragma once
// Starts the AdMob SDK after the consent step; its `_isInitialized` is AdMob's readiness.
#include <memory>
#include <string>
#include <vector>

#include "Ads_Manager/AdmobScript/GoogleMobileAdsConsentController.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "services/AdmobSdk.h"

class GoogleMobileAdsController : public engine::Component {
  public:
    // The SDK's simulator marker and one test device (an account value).
    static inline const std::vector<std::string> TestDeviceIds{"SIMULATOR",
                                                               "75EF8D155528C04DACBBA6F36F433035"};
    bool _isInitialized = false;
    engine::Ref<GoogleMobileAdsConsentController> _consentController;
    static inline GoogleMobileAdsController* Instance = nullptr;
    std::shared_ptr<services::AdmobSdk> sdk;

    void Awake() override;
    void Start() override;
    void InitializeGoogleMobileAds();
    void InitializeGoogleMobileAdsConsent();
    void PrintStatus(const std::string& msg);

  private:
    engine::InstanceClaim<GoogleMobileAdsController> instance_{Instance};
};
