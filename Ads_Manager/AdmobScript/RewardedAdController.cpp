#include "Ads_Manager/AdmobScript/RewardedAdController.h"

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdsManager.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/World.h"

void RewardedAdController::LoadReward() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    m->StartLoader();
    if (_rewardedAd) DestroyAd();
    const std::string unit = m->adsConfig ? m->adsConfig->admobConfig.Admob_ID_Reward : "";
    auto self = refAs<RewardedAdController>();
    sdk->LoadRewarded(unit, [self](std::shared_ptr<services::AdmobFullScreenAd> ad,
                                   std::optional<std::string> error) {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        engine::Log& log = self->world().log();
        if (ad && !error) {
            self->_rewardedAd = ad;
            m->IsRewardAdLoad = true;
            log.Info("<color=blue>G REWARD DONE</color>");
            if (m->LoaderShown()) self->ShowAd();
            self->Subscribe(*ad);
            return;
        }
        if (m->IsRewardAdLoad) return;
        log.Info("<color=blue>G REWARD FAIl</color>");
        m->RewardRequest(true);
        m->RewardAdsShow();
    });
}

void RewardedAdController::ShowAd() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        m->isAdShowing = true;
        world().log().Info("Showing rewarded ad.");
        auto self = refAs<RewardedAdController>();
        _rewardedAd->Show([self] {
            if (self) Prefs_Keys::PayOut(self->world());
        });
        return;
    }
    m->IsRewardAdLoad = false;
    m->RewardRequest(false);
}

void RewardedAdController::Subscribe(services::AdmobFullScreenAd& ad) {
    auto self = refAs<RewardedAdController>();
    ad.OnAdFullScreenContentOpened = [] {
        if (AdsManager::Instance) AdsManager::Instance->StopLoader();
    };
    ad.OnAdFullScreenContentClosed = [self] {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        m->StopLoader();
        ++self->Rcounter;
        SendCounter(self->analytics, "RewardCounter", self->Rcounter);
        m->IsRewardAdLoad = false;
        m->RewardRequest(false);
        self->StartCoroutine(m->AllowAppOpen());
    };
    ad.OnAdFullScreenContentFailed = [self](const std::string&) {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        m->StopLoader();
        m->IsRewardAdLoad = false;
        m->RewardRequest(false);
        self->StartCoroutine(m->AllowAppOpen());
    };
}

void RewardedAdController::DestroyAd() {
    if (!_rewardedAd) return;
    _rewardedAd->Destroy();
    _rewardedAd.reset();
}
