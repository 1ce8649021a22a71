/*
 * Connects the ironSource SDK to the ad manager: the manager asks for loads and shows, the SDK
 * answers through events, and the handlers turn those answers into calls on the manager. Awake has
 * to claim the instance first, because OnEnable subscribes and Start initialises only for the
 * adapter that holds it. The loader and the loaded and showing flags live in AdsManager, so the
 * handlers that need them look up AdsManager::Instance and do nothing when it is null. A rewarded
 * ad pays on its reward event, separately from its close.
 */
#include "Ads_Manager/IronSourceAds.h"

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

namespace {
using enum AdsManager::EndStep;
// ironSource's order of the steps after its interstitial fails to show, and after it closes.
constexpr AdsManager::EndStep kShowFailed[] = {
    GameStarted, ClearOpenInt, FirstBannerDown, ClearLoaded, ReArm, StopLoader, AllowAppOpen};
// ClearLoaded has to come before ReArm, or the new request would find the format still marked as
// loaded. StopLoader follows ReArm, so a loader raised while re-arming is hidden too. Compared
// with a failed show, the app-open ad is allowed early and Open_Int is cleared after the banner
// step.
constexpr AdsManager::EndStep kClosed[] = {GameStarted, FirstBannerDown, AllowAppOpen, ClearOpenInt,
                                           ClearLoaded, ReArm,           StopLoader};
}  // namespace

engine::Prefab IronSourceAds::Template(const AdServices& s) {
    if (!s.ironSource) return {};
    // The closure holds its own copy of the services, so the template stays usable after the
    // caller's AdServices is gone. The fields have to be filled before OnEnable runs, since it
    // subscribes to nothing while sdk is null.
    return [s](engine::GameObject& object) {
        auto& ironSource = object.AddComponent<IronSourceAds>();
        ironSource.sdk = s.ironSource;
        ironSource.analytics = s.analytics;
    };
}

void IronSourceAds::Awake() {
    // A second adapter removes its whole object and leaves the first one's claim alone, so the SDK
    // keeps a single listener.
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
    // The SDK object is shared and can outlive this adapter. Each wrapper therefore holds a Ref
    // and tests it at call time, so an event arriving after the adapter is destroyed is dropped.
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
    // The app key is read once, here, so the manager must already have its configuration when
    // Start runs. IsReady stays false until the SDK reports completion through SdkInitialized.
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
    // Cleared even without an SDK, so BannerOnShow cannot report a banner that was taken down.
    // Only the loaded event sets it again.
    bannerOnShow_ = false;
    if (sdk) sdk->DestroyBanner();
}

void IronSourceAds::LoadInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    // While Open_Int holds, the start-up interstitial loads without the loader over the screen; a
    // later request covers the wait with it.
    if (!m->OpenInt()) m->StartLoader();
    sdk->LoadInterstitial();
}

void IronSourceAds::ShowInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (sdk->IsInterstitialReady()) {
        // Set before the SDK call, so the flag already holds if the SDK reports back from inside
        // it.
        m->isAdShowing = true;
        sdk->ShowInterstitial();
        return;
    }
    // Re-arm first, then hide the loader, so one started by the new request does not stay up.
    m->Interstitial_NotReady();
    m->StopLoader();
}

void IronSourceAds::LoadRewarded() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    m->StartLoader();
    sdk->LoadRewardedVideo();
    // Here the flag means that a video was asked for, not that one has arrived;
    // RewardedVideoOnAdAvailable relies on it to recognise a wanted ad.
    m->IsRewardAdLoad = true;
}

void IronSourceAds::ShowRewarded() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (sdk->IsRewardedVideoAvailable()) {
        m->Rewarded_Showing();
        sdk->ShowRewardedVideo();
        return;
    }
    // Unlike the interstitial path, this asks with alter set and shows again at once, because the
    // player is waiting for the reward.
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
    if (m && m->Interstitial_Loaded()) ShowInterstitial();
}

void IronSourceAds::InterstitialOnAdLoadFailed(const services::IronSourceError&) {
    if (AdsManager* m = AdsManager::Instance)
        m->Interstitial_LoadFailed(AdsManager::StartUpRule::BeforeGameStart);
}

void IronSourceAds::InterstitialOnAdShowFailedEvent(const services::IronSourceError&) {
    if (AdsManager* m = AdsManager::Instance)
        m->Interstitial_Ended(*this, AdsManager::InterstitialEnd::ShowFailed, kShowFailed);
}

void IronSourceAds::InterstitialOnAdClosedEvent() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    // Counts closes for the life of this adapter, and goes up even when there is no analytics
    // service to receive it.
    ++IIcounter;
    if (analytics) analytics->SendCounter("IInterstitialCounter", IIcounter);
    m->Interstitial_Ended(*this, AdsManager::InterstitialEnd::Closed, kClosed);
}

void IronSourceAds::RewardedVideoOnAdOpenedEvent() {
    if (AdsManager::Instance) AdsManager::Instance->StopLoader();
}

void IronSourceAds::RewardedVideoOnAdClosedEvent() {
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    // Counts each close, whether or not the reward was earned.
    ++IRcounter;
    if (analytics) analytics->SendCounter("IRewardCounter", IRcounter);
    m->Rewarded_Ended(*this);
}

void IronSourceAds::RewardedVideoOnAdAvailable() {
    AdsManager* m = AdsManager::Instance;
    // Availability alone is not enough to show the ad. The loader must still be up, meaning
    // someone is waiting, and a video must have been requested, so a loader raised for an
    // interstitial does not bring up a rewarded ad. With one request at 0 s and its loader hidden
    // at 6 s, a video available at 4 s is shown and one at 7 s is not.
    if (m && m->LoaderShown() && m->IsRewardAdLoad) ShowRewarded();
}

void IronSourceAds::RewardedVideoOnAdShowFailedEvent(const services::IronSourceError&) {
    if (AdsManager* m = AdsManager::Instance) m->Rewarded_Ended(*this);
}

void IronSourceAds::RewardedVideoOnAdRewardedEvent() {
    // The manager pays by the flags set on the board and clears them, so this does not depend on
    // whether the close event comes before or after.
    if (AdsManager* m = AdsManager::Instance) m->PayOut();
}

nlohmann::json IronSourceAds::State() const {
    return {{"bannerOnShow", bannerOnShow_},
            {"interstitialReady", sdk && sdk->IsInterstitialReady()},
            {"rewardedAvailable", sdk && sdk->IsRewardedVideoAvailable()},
            {"IIcounter", IIcounter},
            {"IRcounter", IRcounter}};
}
