/*
 * Builds the prefabs that assemble each ad network's adapter object. A template function returns a
 * callable that adds the network's components to the GameObject it is given and then hands them
 * the SDK and analytics pointers from AdServices. The callables capture AdServices by value, so
 * they share ownership of the services and stay valid after the caller's struct is gone.
 */
#include "Ads_Manager/AdServices.h"

#include "Ads_Manager/AdmobScript/AdmobAdapter.h"
#include "Ads_Manager/AdmobScript/AppOpenAdController.h"
#include "Ads_Manager/AdmobScript/BannerViewController.h"
#include "Ads_Manager/AdmobScript/GoogleMobileAdsConsentController.h"
#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"
#include "Ads_Manager/AdmobScript/InterstitialAdController.h"
#include "Ads_Manager/AdmobScript/RewardedAdController.h"
#include "Ads_Manager/IronSourceAds.h"
#include "Ads_Manager/UnityAds.h"

// The event name doubles as the second argument, so a count of 3 for BannerCounter goes out as
// LogEvent("BannerCounter", "BannerCounter", 3). Without an analytics service the count is
// dropped.
void SendCounter(const std::shared_ptr<services::AnalyticsService>& analytics, const char* event,
                 int value) {
    if (analytics) analytics->LogEvent(event, event, value);
}

engine::Prefab AdmobAdsTemplate(const AdServices& s) {
    return [s](engine::GameObject& object) {
        auto& consent = object.AddComponent<GoogleMobileAdsConsentController>();
        consent.consent = s.consent;
        auto& controller = object.AddComponent<GoogleMobileAdsController>();
        controller.sdk = s.admob;
        // The SDK start-up asks this component for consent; without the reference no consent is
        // gathered and the SDK is not started.
        controller._consentController = consent.refAs<GoogleMobileAdsConsentController>();
        auto& banner = object.AddComponent<BannerViewController>();
        banner.sdk = s.admob;
        banner.analytics = s.analytics;
        auto& interstitial = object.AddComponent<InterstitialAdController>();
        interstitial.sdk = s.admob;
        interstitial.analytics = s.analytics;
        auto& rewarded = object.AddComponent<RewardedAdController>();
        rewarded.sdk = s.admob;
        rewarded.analytics = s.analytics;
        auto& appOpen = object.AddComponent<AppOpenAdController>();
        appOpen.sdk = s.admob;
        appOpen.analytics = s.analytics;
        object.AddComponent<AdmobAdapter>();
    };
}

engine::Prefab UnityAdsTemplate(const AdServices& s) {
    return [s](engine::GameObject& object) {
        auto& unity = object.AddComponent<UnityAds>();
        unity.sdk = s.unity;
        unity.analytics = s.analytics;
    };
}

engine::Prefab IronSourceAdsTemplate(const AdServices& s) {
    return [s](engine::GameObject& object) {
        auto& ironSource = object.AddComponent<IronSourceAds>();
        ironSource.sdk = s.ironSource;
        ironSource.analytics = s.analytics;
    };
}
