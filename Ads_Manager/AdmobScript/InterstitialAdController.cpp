/*
 * Loads AdMob interstitials and shows them when the ad manager agrees. LoadInterstitial puts up
 * the loader and asks the SDK; the answer goes to Interstitial_Loaded, which says whether to show
 * now or keep the ad, or to Interstitial_LoadFailed, which moves the rotation on. Subscribe turns
 * the ad's later events into Interstitial_Ended with one of the two step orders below. The manager
 * owns the rotation and the flags; only the ad object and its counter live here.
 */
#include "Ads_Manager/AdmobScript/InterstitialAdController.h"

#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

namespace {
using enum AdsManager::EndStep;
// AdMob's order of the steps after its interstitial closes, and after it fails to show.
constexpr AdsManager::EndStep kClosed[] = {FirstBannerDown, GameStarted,  ClearOpenInt, ClearLoaded,
                                           ReArm,           AllowAppOpen, StopLoader};
// In both orders ClearOpenInt must come before ReArm. After a failed show it clears the setting
// only at the chain's last turn, and ReArm sets the retry count back to 0. With three entries and
// a count of 2 the test 2 >= 2 holds; after ReArm it would be 0 >= 2 and the setting would stay.
constexpr AdsManager::EndStep kShowFailed[] = {
    GameStarted, ClearOpenInt, FirstBannerDown, ClearLoaded, ReArm, AllowAppOpen, StopLoader};
}  // namespace

void InterstitialAdController::LoadInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    // The loader goes up before the request because Interstitial_Loaded looks at it to decide
    // whether the ad may show. While the start-up interstitial is wanted no loader is needed, as
    // OpenInt alone allows the show.
    if (!m->OpenInt()) m->StartLoader();
    if (_interstitialAd) DestroyAd();
    const std::string unit = m->adsConfig ? m->adsConfig->admobConfig.Admob_ID_Interstitial : "";
    auto self = refAs<InterstitialAdController>();
    sdk->LoadInterstitial(unit, [self](std::shared_ptr<services::AdmobFullScreenAd> ad,
                                       std::optional<std::string> error) {
        // The manager is looked up again, since the answer may come after the one that asked has
        // gone.
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        if (ad && !error) {
            // Stored before the manager is asked, because ShowInterstitial shows the stored ad. If
            // the answer is no, the ad waits here for ShowLoadedInterstitial.
            self->_interstitialAd = ad;
            if (m->Interstitial_Loaded()) self->ShowInterstitial();
            self->Subscribe(*ad);
            return;
        }
        // With BeforeGameStart the failure follows the start-up path only while Open_Int is set
        // and the game has not started.
        m->Interstitial_LoadFailed(AdsManager::StartUpRule::BeforeGameStart);
    });
}

void InterstitialAdController::ShowInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    if (_interstitialAd && _interstitialAd->CanShowAd()) {
        // Set ahead of Show so that a pause and resume caused by this ad already finds it true and
        // the app-open ad stays away.
        m->isAdShowing = true;
        _interstitialAd->Show();
        return;
    }
    m->Interstitial_NotReady();
    world().log().Error("Interstitial ad is not ready yet.");
}

void InterstitialAdController::Subscribe(services::AdmobFullScreenAd& ad) {
    auto self = refAs<InterstitialAdController>();
    ad.OnAdFullScreenContentOpened = [] {
        if (AdsManager::Instance) AdsManager::Instance->StopLoader();
    };
    ad.OnAdFullScreenContentClosed = [self] {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        // This component is passed along because the AllowAppOpen step starts its coroutine on it.
        m->Interstitial_Ended(*self, AdsManager::InterstitialEnd::Closed, kClosed);
        self->world().log().Info("Interstitial ad full screen content closed.");
        // Counts closed ads only; a failed show does not reach this line.
        ++self->Icounter;
        if (self->analytics) self->analytics->SendCounter("InterstitialCounter", self->Icounter);
    };
    ad.OnAdFullScreenContentFailed = [self](const std::string&) {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        m->Interstitial_Ended(*self, AdsManager::InterstitialEnd::ShowFailed, kShowFailed);
    };
}

void InterstitialAdController::DestroyAd() {
    if (!_interstitialAd) return;
    _interstitialAd->Destroy();
    _interstitialAd.reset();
}
