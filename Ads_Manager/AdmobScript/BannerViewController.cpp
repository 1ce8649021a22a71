/*
 * Creates, loads and removes the AdMob banner view. LoadBanner makes a view when there is none and
 * otherwise loads into the existing one. The view's events set loaded_ or ask the manager to take
 * the banner down and try again, which can lead back into DestroyAd while the handler is still
 * running.
 */
#include "Ads_Manager/AdmobScript/BannerViewController.h"

#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

void BannerViewController::LoadBanner() {
    if (!sdk) return;
    if (!_bannerView) CreateBannerView();
    _bannerView->LoadAd();
}

void BannerViewController::CreateBannerView() {
    if (_bannerView) DestroyAd();
    const std::string unit = AdsManager::Instance && AdsManager::Instance->adsConfig
                                 ? AdsManager::Instance->adsConfig->admobConfig.Admob_ID_Banner
                                 : std::string();
    _bannerView = sdk->CreateBannerView(unit);
    auto self = refAs<BannerViewController>();
    _bannerView->OnBannerAdLoaded = [self] {
        if (self) self->loaded_ = true;
    };
    _bannerView->OnBannerAdLoadFailed = [](const std::string&) {
        if (AdsManager::Instance) AdsManager::Instance->DestroyAndLoadAgainBanner(true, true);
    };
}

void BannerViewController::DestroyAd() {
    loaded_ = false;
    if (!_bannerView) return;
    // The move below leaves _bannerView null at once, so a LoadBanner that follows creates a new
    // view; only the release of the old object waits for the queue.
    _bannerView->Destroy();
    // Its handler may be the caller (a load failure takes the banner down): let it go later.
    world().queue().Post(
        [view = std::shared_ptr<services::AdmobBannerView>(std::move(_bannerView))] {});
}

void BannerViewController::OnDestroy() {
    if (_bannerView) _bannerView->Destroy();
    _bannerView.reset();
}

void BannerViewController::ShowAd() {
    if (!_bannerView) return;
    ++Bcounter;
    if (analytics) analytics->SendCounter("BannerCounter", Bcounter);
    _bannerView->Show();
}

void BannerViewController::HideAd() {
    if (_bannerView) _bannerView->Hide();
}

void BannerViewController::LogResponseInfo() {
    if (!_bannerView) return;
    const std::string info = _bannerView->ResponseInfo();
    if (!info.empty()) world().log().Info(info);
}
