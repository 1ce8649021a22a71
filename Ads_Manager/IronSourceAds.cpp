#include "Ads_Manager/IronSourceAds.h"

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/World.h"

namespace {
bool AtChainsLastTurn(const AdsManager& m) {
    return m.RetryCount[1] >= static_cast<int>(m.Intersitial_Sequence.size()) - 1;
}
void FirstEndTakesBannerDown(AdsManager& m) {
    if (DDOL_Manager::Instance && !DDOL_Manager::Instance->IsBannerFirstTime) {
        DDOL_Manager::Instance->IsBannerFirstTime = true;
        m.DestroyAndLoadAgainBanner(false, false);
    }
}
void SetGameStarted() {
    if (DDOL_Manager::Instance) DDOL_Manager::Instance->isGameStart = true;
}
}  // namespace

void IronSourceAds::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void IronSourceAds::OnEnable() {
    if (!sdk || Instance != this) return;
    // In the order of the SDK's event table; events with nothing to do are left unset.
    auto self = refAs<IronSourceAds>();
    auto call = [self](void (IronSourceAds::*handler)()) {
        return [self, handler] {
            if (self) (self.get()->*handler)();
        };
    };
    auto callWithError = [self](void (IronSourceAds::*handler)(const services::IronSourceError&)) {
        return [self, handler](const services::IronSourceError& e) {
            if (self) (self.get()->*handler)(e);
        };
    };
    services::IronSourceEvents& e = sdk->events;
    e.onSdkInitializationCompletedEvent = call(&IronSourceAds::SdkInitialized);
    e.bannerOnAdLoadedEvent = call(&IronSourceAds::BannerOnAdLoadedEvent);
    e.bannerOnAdLoadFailedEvent = callWithError(&IronSourceAds::BannerOnAdLoadFailedEvent);
    e.interstitialOnAdReadyEvent = call(&IronSourceAds::InterstitialOnAdReadyEvent);
    e.interstitialOnAdLoadFailed = callWithError(&IronSourceAds::InterstitialOnAdLoadFailed);
    e.interstitialOnAdShowFailedEvent =
        callWithError(&IronSourceAds::InterstitialOnAdShowFailedEvent);
    e.interstitialOnAdClosedEvent = call(&IronSourceAds::InterstitialOnAdClosedEvent);
    e.rewardedVideoOnAdOpenedEvent = call(&IronSourceAds::RewardedVideoOnAdOpenedEvent);
    e.rewardedVideoOnAdClosedEvent = call(&IronSourceAds::RewardedVideoOnAdClosedEvent);
    e.rewardedVideoOnAdAvailable = call(&IronSourceAds::RewardedVideoOnAdAvailable);
    e.rewardedVideoOnAdShowFailedEvent =
        callWithError(&IronSourceAds::RewardedVideoOnAdShowFailedEvent);
    e.rewardedVideoOnAdRewardedEvent = call(&IronSourceAds::RewardedVideoOnAdRewardedEvent);
}

void IronSourceAds::Start() {
    if (!sdk) {
        world().log().Error("ironSource: no SDK.");
        return;
    }
    if (Instance != this) return;
    sdk->ValidateIntegration();
    const AdsManager* m = AdsManager::Instance;
    sdk->Init(m && m->adsConfig ? m->adsConfig->ironSourceConfig.Appkey : "");
}

void IronSourceAds::OnApplicationPause(bool paused) {
    if (sdk) sdk->OnApplicationPause(paused);
}

void IronSourceAds::SdkInitialized() {
    isInitialized = true;
}

void IronSourceAds::LoadBanner() {
    if (sdk) sdk->LoadBanner();
}

void IronSourceAds::DestroyBanner() {
    bannerOnShow_ = false;
    if (sdk) sdk->DestroyBanner();
}

void IronSourceAds::LoadInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (!m->OpenInt()) m->StartLoader();
    sdk->LoadInterstitial();
}

void IronSourceAds::ShowInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (sdk->IsInterstitialReady()) {
        m->isAdShowing = true;
        sdk->ShowInterstitial();
        return;
    }
    m->IsInterstitialAdLoad = false;
    m->InterstitialRequest(false);
    m->StopLoader();
}

void IronSourceAds::LoadRewarded() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    m->StartLoader();
    sdk->LoadRewardedVideo();
    m->IsRewardAdLoad = true;
}

void IronSourceAds::ShowRewarded() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (sdk->IsRewardedVideoAvailable()) {
        m->isAdShowing = true;
        sdk->ShowRewardedVideo();
        return;
    }
    m->RewardRequest(true);
    m->RewardAdsShow();
}

void IronSourceAds::BannerOnAdLoadedEvent() {
    bannerOnShow_ = true;
}

void IronSourceAds::BannerOnAdLoadFailedEvent(const services::IronSourceError&) {
    bannerOnShow_ = false;
    if (AdsManager::Instance) AdsManager::Instance->DestroyAndLoadAgainBanner(true, true);
}

void IronSourceAds::InterstitialOnAdReadyEvent() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    m->IsInterstitialAdLoad = true;
    if (m->LoaderShown() || m->OpenInt()) ShowInterstitial();
}

void IronSourceAds::InterstitialOnAdLoadFailed(const services::IronSourceError&) {
    AdsManager* m = AdsManager::Instance;
    if (!m || m->IsInterstitialAdLoad) return;
    m->InterstitialRequest(true);
    const bool started = DDOL_Manager::Instance && DDOL_Manager::Instance->isGameStart;
    if (!m->OpenInt() || started)
        m->InterstitialAdsShow(true);
    else
        m->StartUpInterstitialShow();
}

void IronSourceAds::InterstitialOnAdShowFailedEvent(const services::IronSourceError&) {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    SetGameStarted();
    if (m->OpenInt() && AtChainsLastTurn(*m)) m->ClearOpenInt();
    FirstEndTakesBannerDown(*m);
    m->IsInterstitialAdLoad = false;
    m->InterstitialRequest(false);
    m->StopLoader();
    StartCoroutine(m->AllowAppOpen());
}

void IronSourceAds::InterstitialOnAdClosedEvent() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    SetGameStarted();
    ++IIcounter;
    SendCounter(analytics, "IInterstitialCounter", IIcounter);
    FirstEndTakesBannerDown(*m);
    StartCoroutine(m->AllowAppOpen());
    if (m->OpenInt()) m->ClearOpenInt();
    m->IsInterstitialAdLoad = false;
    m->InterstitialRequest(false);
    m->StopLoader();
}

void IronSourceAds::RewardedVideoOnAdOpenedEvent() {
    if (AdsManager::Instance) AdsManager::Instance->StopLoader();
}

void IronSourceAds::RewardedVideoOnAdClosedEvent() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    m->StopLoader();
    ++IRcounter;
    SendCounter(analytics, "IRewardCounter", IRcounter);
    m->IsRewardAdLoad = false;
    m->RewardRequest(false);
    StartCoroutine(m->AllowAppOpen());
}

void IronSourceAds::RewardedVideoOnAdAvailable() {
    AdsManager* m = AdsManager::Instance;
    if (m && m->LoaderShown() && m->IsRewardAdLoad) ShowRewarded();
}

void IronSourceAds::RewardedVideoOnAdShowFailedEvent(const services::IronSourceError&) {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    m->StopLoader();
    m->IsRewardAdLoad = false;
    m->RewardRequest(false);
    StartCoroutine(m->AllowAppOpen());
}

void IronSourceAds::RewardedVideoOnAdRewardedEvent() {
    Prefs_Keys::PayOut(world());
}

nlohmann::json IronSourceAds::State() const {
    return {{"bannerOnShow", bannerOnShow_},
            {"interstitialReady", sdk && sdk->IsInterstitialReady()},
            {"rewardedAvailable", sdk && sdk->IsRewardedVideoAvailable()},
            {"IIcounter", IIcounter},
            {"IRcounter", IRcounter}};
}
