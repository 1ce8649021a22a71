/*
 * Fills a panel with an AdMob native ad each time it is enabled while the ad manager's isAdmob()
 * holds. LoadNativeAd hands the SDK three callbacks: a loaded ad turns the ad area on and is
 * copied into the panel's widgets, a failure turns the area off and books another request, and a
 * click marks an ad as showing for three seconds. Delayed calls go by method name.
 */
#include "Ads_Manager/NativeAdsManager.h"

#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"
#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

// Invoke, IsInvoking and CancelInvoke use these strings, so a renamed method needs its name kept
// in step here and in those calls.
NativeAdsManager::NativeAdsManager() {
    RegisterInvokable("Wait", [this] { Wait(); });
    RegisterInvokable("LoadNativeAd", [this] { LoadNativeAd(); });
}

void NativeAdsManager::OnEnable() {
    retry_.Filled();  // a new showing asks at once and starts the pauses again
    if (AdsManager::Instance && AdsManager::Instance->isAdmob()) LoadNativeAd();
}

void NativeAdsManager::OnDisable() {
    CancelInvoke("LoadNativeAd");  // a hidden panel asks no more
}

void NativeAdsManager::LoadNativeAd() {
    // Only AdMob serves native ads: without an SDK of its own the panel uses the adapter's.
    if (!sdk && GoogleMobileAdsController::Instance) sdk = GoogleMobileAdsController::Instance->sdk;
    // Leaving here counts no request and books no retry.
    if (!sdk || !AdsManager::Instance || !AdsManager::Instance->adsConfig) return;
    ++requests_;
    // The callbacks test this reference first, so an answer that arrives after the component is
    // gone is dropped.
    auto self = refAs<NativeAdsManager>();
    services::AdmobNativeHandlers handlers;
    handlers.OnNativeAdLoaded = [self](std::shared_ptr<services::AdmobNativeAd> ad) {
        if (self) self->HandleNativeAdLoaded(std::move(ad));
    };
    handlers.OnAdFailedToLoad = [self](const std::string& error) {
        if (self) self->HandleNativeAdFailedToLoad(error);
    };
    handlers.OnNativeAdClicked = [self] {
        if (self) self->HandleNativeAdClicked();
    };
    sdk->LoadNative(AdsManager::Instance->adsConfig->admobConfig.Admob_ID_Native,
                    std::move(handlers));
}

void NativeAdsManager::HandleNativeAdLoaded(std::shared_ptr<services::AdmobNativeAd> ad) {
    retry_.Filled();
    if (Ad_Object) Ad_Object->SetActive(true);
    nativeAd = std::move(ad);
    ShowNativeAd();
}

void NativeAdsManager::ShowNativeAd() {
    if (!nativeAd) return;
    // The whole icon image, pivot at the centre.
    auto icon = std::make_shared<engine::Sprite>();
    icon->name = nativeAd->iconName;
    icon->width = nativeAd->iconWidth;
    icon->height = nativeAd->iconHeight;
    // Pixels are taken only if their number fits the stated size: a 64 by 64 icon needs 4096
    // entries. Otherwise the sprite keeps its name and size without them.
    if (nativeAd->iconPixels.size() ==
        static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height))
        icon->pixels = nativeAd->iconPixels;
    if (AdsImage) AdsImage->sprite = icon;
    if (HeadText) HeadText->text = nativeAd->headline;
    if (BodyText) BodyText->text = nativeAd->body;
    if (StoreText) StoreText->text = nativeAd->store;
    if (AdsImage) nativeAd->Register("icon", AdsImage->gameObject().name());
    if (HeadText) nativeAd->Register("headline", HeadText->gameObject().name());
    if (BodyText) nativeAd->Register("body", BodyText->gameObject().name());
    if (StoreText) nativeAd->Register("store", StoreText->gameObject().name());
}

// Failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds. Next() is reached only when a
// retry is booked, so a failure that finds one pending does not lengthen the pause.
void NativeAdsManager::HandleNativeAdFailedToLoad(const std::string& error) {
    ++failures_;
    if (Ad_Object) Ad_Object->SetActive(false);
    // Asked again after a pause while the panel shows; one chain, however many requests failed.
    if (isActiveAndEnabled() && !IsInvoking("LoadNativeAd")) Invoke("LoadNativeAd", retry_.Next());
    world().log().Warning("Native Ad Failed to load" + error + ":: Sender" + "AdLoader");
}

void NativeAdsManager::HandleNativeAdClicked() {
    if (AdsManager::Instance) AdsManager::Instance->isAdShowing = true;
    Invoke("Wait", 3.0f);
}

void NativeAdsManager::Wait() {
    if (AdsManager::Instance) AdsManager::Instance->isAdShowing = false;
}
