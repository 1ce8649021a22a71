#include "Ads_Manager/AdmobScript/AdmobAdapter.h"

#include "Ads_Manager/AdmobScript/BannerViewController.h"
#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"
#include "Ads_Manager/AdmobScript/InterstitialAdController.h"
#include "Ads_Manager/AdmobScript/RewardedAdController.h"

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
bool AdmobAdapter::BannerOnShow() const {
    return BannerViewController::Instance && BannerViewController::Instance->Loaded();
}
void AdmobAdapter::LoadInterstitial() {
    if (InterstitialAdController::Instance) InterstitialAdController::Instance->LoadInterstitial();
}
void AdmobAdapter::LoadReward() {
    if (RewardedAdController::Instance) RewardedAdController::Instance->LoadReward();
}
