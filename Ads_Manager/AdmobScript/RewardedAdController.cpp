/*
 * Loads and shows AdMob rewarded ads and tells the manager how they went. LoadReward puts up the
 * loader, replaces any ad still held and, if the loader is still up when the ad arrives, shows it
 * at once. Paying out and ending are separate: the reward callback given to Show calls PayOut,
 * while the close and failure events call Rewarded_Ended.
 */
#include "Ads_Manager/AdmobScript/RewardedAdController.h"

#include "Ads_Manager/AdsManager.h"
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
        // With a reward ad already marked as loaded, Rewarded_LoadFailed is not called, so the
        // manager does not hear of this failure.
        if (m->IsRewardAdLoad) return;  // the failure is ignored: no line either
        log.Info("<color=blue>G REWARD FAIl</color>");
        m->Rewarded_LoadFailed();
    });
}

void RewardedAdController::ShowAd() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        m->Rewarded_Showing();
        world().log().Info("Showing rewarded ad.");
        // Captures nothing from the controller, so the payout needs only the manager to be alive.
        _rewardedAd->Show([] {
            if (AdsManager::Instance) AdsManager::Instance->PayOut();
        });
        return;
    }
    m->Rewarded_NotReady();
}

void RewardedAdController::Subscribe(services::AdmobFullScreenAd& ad) {
    auto self = refAs<RewardedAdController>();
    ad.OnAdFullScreenContentOpened = [] {
        if (AdsManager::Instance) AdsManager::Instance->StopLoader();
    };
    ad.OnAdFullScreenContentClosed = [self] {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        // Counts closed ads whether or not the reward was earned; a failed show is not counted.
        ++self->Rcounter;
        if (self->analytics) self->analytics->SendCounter("RewardCounter", self->Rcounter);
        m->Rewarded_Ended(*self);
    };
    ad.OnAdFullScreenContentFailed = [self](const std::string&) {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        m->Rewarded_Ended(*self);
    };
}

void RewardedAdController::DestroyAd() {
    if (!_rewardedAd) return;
    _rewardedAd->Destroy();
    _rewardedAd.reset();
}
