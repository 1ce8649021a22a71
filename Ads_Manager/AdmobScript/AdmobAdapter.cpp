/*
 * Puts the AdMob controllers together on one object and passes the ad manager's calls on to them.
 * The face keeps no state of its own: each call reads a controller's static Instance at that
 * moment and does nothing when there is none. The results do not come back through here; for
 * interstitials the controller itself answers AdsManager. State gathers a report from the same
 * Instances without changing anything.
 */
#include "Ads_Manager/AdmobScript/AdmobAdapter.h"

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdmobScript/AppOpenAdController.h"
#include "Ads_Manager/AdmobScript/BannerViewController.h"
#include "Ads_Manager/AdmobScript/GoogleMobileAdsConsentController.h"
#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"
#include "Ads_Manager/AdmobScript/InterstitialAdController.h"
#include "Ads_Manager/AdmobScript/RewardedAdController.h"
#include "Ads_Manager/NativeAdsManager.h"

// The returned lambda holds its own copy of the services, so the SDK and the analytics live as
// long as the template does, whatever happens to the caller's struct. Without an AdMob SDK the
// prefab is empty, which the manager's CreateAdapter logs as a missing template.
engine::Prefab AdmobAdapter::Template(const AdServices& s) {
    if (!s.admob) return {};
    return [s](engine::GameObject& object) {
        auto& consent = object.AddComponent<GoogleMobileAdsConsentController>();
        consent.consent = s.consent;
        auto& controller = object.AddComponent<GoogleMobileAdsController>();
        controller.sdk = s.admob;
        // The consent component is added first because the start-up controller needs a reference
        // to it here.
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

// The manager's Wait_LoadAds asks this once, about 3 seconds after the configuration is applied. A
// false answer then takes AdMob's letter out of the three rotations, so initialisation that
// finishes later does not bring it back.
bool AdmobAdapter::IsReady() const {
    return GoogleMobileAdsController::Instance &&
           GoogleMobileAdsController::Instance->_isInitialized;
}
void AdmobAdapter::LoadBanner() {
    if (BannerViewController::Instance) BannerViewController::Instance->LoadBanner();
}
void AdmobAdapter::TakeDownBanner() {
    if (BannerViewController::Instance) BannerViewController::Instance->DestroyAd();
}
// A banner counts as on show once its view has loaded; there is no separate check of the screen.
bool AdmobAdapter::BannerOnShow() const {
    return BannerViewController::Instance && BannerViewController::Instance->Loaded();
}
void AdmobAdapter::LoadInterstitial() {
    if (InterstitialAdController::Instance) InterstitialAdController::Instance->LoadInterstitial();
}
// Takes the same path as an ad shown straight after loading, so an ad that can no longer be shown
// is answered with Interstitial_NotReady.
void AdmobAdapter::ShowLoadedInterstitial() {
    if (InterstitialAdController::Instance) InterstitialAdController::Instance->ShowInterstitial();
}
void AdmobAdapter::LoadReward() {
    if (RewardedAdController::Instance) RewardedAdController::Instance->LoadReward();
}

namespace {
// The two flags can differ: an ad object still held after it was used or ran out gives kept true
// and canShow false. A null pointer gives false for both, since it is tested before CanShowAd is
// called.
nlohmann::json Kept(const std::shared_ptr<services::AdmobFullScreenAd>& ad) {
    return {{"kept", static_cast<bool>(ad)}, {"canShow", ad && ad->CanShowAd()}};
}
}  // namespace

// A section is left out when its controller has no Instance, so a reader must allow for absent
// keys. The native entry is the exception: it is present in each report and is null without a
// NativeAdsManager.
nlohmann::json AdmobAdapter::State() const {
    nlohmann::json s;
    if (const auto* c = GoogleMobileAdsController::Instance; c && c->_consentController) {
        const auto& consent = *c->_consentController;
        s["consent"] = consent.consent ? services::ToString(consent.consent->status()) : "none";
        s["canRequestAds"] = consent.CanRequestAds();
    }
    if (const auto* b = BannerViewController::Instance)
        s["banner"] = {{"view", static_cast<bool>(b->_bannerView)},
                       {"loaded", b->Loaded()},
                       {"Bcounter", b->Bcounter}};
    if (const auto* i = InterstitialAdController::Instance) {
        s["interstitial"] = Kept(i->_interstitialAd);
        s["interstitial"]["Icounter"] = i->Icounter;
    }
    if (const auto* r = RewardedAdController::Instance) {
        s["rewarded"] = Kept(r->_rewardedAd);
        s["rewarded"]["Rcounter"] = r->Rcounter;
    }
    if (const auto* a = AppOpenAdController::Instance) {
        s["appOpen"] = Kept(a->_appOpenAd);
        s["appOpen"]["Acounter"] = a->Acounter;
        s["appOpen"]["loads"] = a->loadsStarted();
    }
    nlohmann::json native = nullptr;
    if (const auto* n = NativeAdsManager::Instance) {
        native = {{"panel", n->gameObject().name()},
                  {"requests", n->requests()},
                  {"failures", n->failures()},
                  {"areaShown", n->Ad_Object && n->Ad_Object->activeInHierarchy()},
                  {"headline", n->shownAd() ? nlohmann::json(n->shownAd()->headline) : nullptr}};
    }
    s["native"] = native;
    return s;
}
