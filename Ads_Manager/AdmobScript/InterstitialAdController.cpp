#include "Ads_Manager/AdmobScript/InterstitialAdController.h"

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "engine/World.h"

namespace {
bool GameStarted() {
    return DDOL_Manager::Instance && DDOL_Manager::Instance->isGameStart;
}
void SetGameStarted() {
    if (DDOL_Manager::Instance) DDOL_Manager::Instance->isGameStart = true;
}
// The run's first interstitial to end takes the banner down.
void FirstEndTakesBannerDown(AdsManager& m) {
    if (DDOL_Manager::Instance && !DDOL_Manager::Instance->IsBannerFirstTime) {
        DDOL_Manager::Instance->IsBannerFirstTime = true;
        m.DestroyAndLoadAgainBanner(false, false);
    }
}
bool AtChainsLastTurn(const AdsManager& m) {
    return m.RetryCount[1] >= static_cast<int>(m.Intersitial_Sequence.size()) - 1;
}
}  // namespace

void InterstitialAdController::LoadInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (!m->OpenInt()) m->StartLoader();
    if (_interstitialAd) DestroyAd();
    const std::string unit = m->adsConfig ? m->adsConfig->admobConfig.Admob_ID_Interstitial : "";
    auto self = refAs<InterstitialAdController>();
    sdk->LoadInterstitial(unit, [self](std::shared_ptr<services::AdmobFullScreenAd> ad,
                                       std::optional<std::string> error) {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        if (ad && !error) {
            self->_interstitialAd = ad;
            m->IsInterstitialAdLoad = true;
            if (m->LoaderShown() || m->OpenInt()) self->ShowInterstitial();
            self->Subscribe(*ad);
            return;
        }
        if (m->IsInterstitialAdLoad) return;
        m->InterstitialRequest(true);
        if (!m->OpenInt() || GameStarted())
            m->InterstitialAdsShow(true);
        else
            m->StartUpInterstitialShow();
    });
}

void InterstitialAdController::ShowInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    if (_interstitialAd && _interstitialAd->CanShowAd()) {
        m->isAdShowing = true;
        _interstitialAd->Show();
        return;
    }
    m->IsInterstitialAdLoad = false;
    m->InterstitialRequest(false);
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
        FirstEndTakesBannerDown(*m);
        SetGameStarted();
        if (m->OpenInt()) m->ClearOpenInt();
        m->IsInterstitialAdLoad = false;
        m->InterstitialRequest(false);
        self->StartCoroutine(m->AllowAppOpen());
        m->StopLoader();
        self->world().log().Info("Interstitial ad full screen content closed.");
        ++self->Icounter;
        SendCounter(self->analytics, "InterstitialCounter", self->Icounter);
    };
    ad.OnAdFullScreenContentFailed = [self](const std::string&) {
        AdsManager* m = AdsManager::Instance;
        if (!self || !m) return;
        SetGameStarted();
        if (m->OpenInt() && AtChainsLastTurn(*m)) m->ClearOpenInt();
        FirstEndTakesBannerDown(*m);
        m->IsInterstitialAdLoad = false;
        m->InterstitialRequest(false);
        self->StartCoroutine(m->AllowAppOpen());
        m->StopLoader();
    };
}

void InterstitialAdController::DestroyAd() {
    if (!_interstitialAd) return;
    _interstitialAd->Destroy();
    _interstitialAd.reset();
}
