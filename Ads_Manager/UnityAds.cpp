/*
 * Connects Unity Ads to the ad manager, acting as the SDK's listener for initialisation, loads,
 * shows and the banner. Awake claims the instance and initialises the SDK, and Start then fixes
 * the three ad unit ids. The callbacks serve all formats at once, so they compare the reported
 * unit with those ids to decide which manager path to take. A loaded ad is shown straight from its
 * load callback if it is still wanted, and the show callbacks then run the manager's end steps.
 */
#include "Ads_Manager/UnityAds.h"

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

namespace {
using enum AdsManager::EndStep;
// Unity's order of the steps after its interstitial completes or fails to show.
constexpr AdsManager::EndStep kEnded[] = {StopLoader,  GameStarted, FirstBannerDown, ClearOpenInt,
                                          ClearLoaded, ReArm,       AllowAppOpen};

// Builds the shared log form: "a", "b" and "c" give "[a:b] c".
std::string Bracketed(const std::string& a, const std::string& b, const std::string& c) {
    return "[" + a + ":" + b + "] " + c;
}
}  // namespace

engine::Prefab UnityAds::Template(const AdServices& s) {
    if (!s.unity) return {};
    return [s](engine::GameObject& object) {
        // The interstitial id set below has to be in place before Start, which copies the Android
        // ids into the ones used for loading and showing.
        auto& unity = object.AddComponent<UnityAds>();
        unity.sdk = s.unity;
        unity.analytics = s.analytics;
        // The dashboard's placement; the adapter's own default has two leading blanks that no
        // placement matches.
        unity._androidAdUnitIdInterstitial = "Interstitial_Android";
    };
}

void UnityAds::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
    // Runs for the claiming adapter alone, since a duplicate has returned above. Both sdk and the
    // manager's configuration have to be set by this point, earlier than the ironSource adapter
    // needs them.
    InitializeAds();
}

void UnityAds::InitializeAds() {
    if (!sdk) {
        world().log().Error("Unity Ads: no SDK.");
        return;
    }
    if (sdk->isSupported()) world().log().Info(sdk->platformName() + " supported by Advertisement");
    const AdsManager* m = AdsManager::Instance;
    // Read once; a configuration handed over later does not change the id the SDK was started
    // with.
    GAME_ID = m && m->adsConfig ? m->adsConfig->unityConfig.Unity_App_ID : "";
    sdk->Initialize(GAME_ID, testMode, *this);
}

void UnityAds::Start() {
    // Loads, shows and callback comparisons all use these copies. Changing an Android id after
    // this point has no effect, and a load made before it would not carry the configured id.
    _adUnitIdBanner = _androidAdUnitIdBanner;
    _adUnitIdInterstitial = _androidAdUnitIdInterstitial;
    _adUnitIdReward = _androidAdUnitIdReward;
}

void UnityAds::OnInitializationComplete() {
    isInitialized = true;
}
void UnityAds::OnInitializationFailed(services::UnityAdsError, const std::string&) {
    isInitialized = false;
}

void UnityAds::LoadInterstitial() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    if (!m->OpenInt()) m->StartLoader();
    sdk->Load(_adUnitIdInterstitial, *this);
}

void UnityAds::LoadReward() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !sdk) return;
    // Raised for each rewarded load, because OnUnityAdsAdLoaded shows the ad only while the loader
    // is up.
    m->StartLoader();
    sdk->Load(_adUnitIdReward, *this);
}

void UnityAds::ShowInterstitial() {
    if (sdk) sdk->Show(_adUnitIdInterstitial, *this);
}
void UnityAds::ShowReward() {
    if (!sdk) return;
    // Tells the manager before the SDK call, so the request no longer counts as waiting if the SDK
    // answers at once with a failure.
    if (AdsManager::Instance) AdsManager::Instance->Rewarded_Showing();
    sdk->Show(_adUnitIdReward, *this);
}

void UnityAds::LoadBanner() {
    if (!sdk) return;
    // The position is set before each show, so the banner appears in the right place from the
    // start.
    sdk->BannerSetPosition(bannerPosition);
    sdk->BannerShow(_adUnitIdBanner, *this);
}

void UnityAds::HideBanner() {
    // Cleared here because hiding brings no callback in this adapter that would do it.
    bannerOnShow_ = false;
    if (sdk) sdk->BannerHide();
}

void UnityAds::OnUnityAdsAdLoaded(const std::string& adUnit) {
    AdsManager* m = AdsManager::Instance;
    if (m && adUnit == _adUnitIdReward) {
        // Set on arrival, whereas the ironSource adapter sets the same flag when it asks.
        m->IsRewardAdLoad = true;
        m->isAdShowing = true;
        // If the loader has already gone, nobody is waiting: a reward that loads 7 s after a
        // single request is not thrown onto the screen.
        if (m->LoaderShown()) ShowReward();
    }
    if (m && adUnit == _adUnitIdInterstitial) {
        m->isAdShowing = true;
        // The manager decides: true shows the ad now, false keeps it for the next interstitial
        // request.
        if (m->Interstitial_Loaded()) ShowInterstitial();
    }
    if (adUnit == _adUnitIdBanner) bannerOnShow_ = true;
    world().log().Info("Load Success: " + adUnit);
}

void UnityAds::OnUnityAdsFailedToLoad(const std::string& adUnit, services::UnityAdsError error,
                                      const std::string& message) {
    AdsManager* m = AdsManager::Instance;
    if (adUnit == _adUnitIdBanner) {
        // Marked as down before the manager is asked, so the request for a replacement does not
        // see a banner that failed to load.
        bannerOnShow_ = false;
        if (m) m->DestroyAndLoadAgainBanner(true, true);
        world().log().Info("Load Failed BANNER: " +
                           Bracketed(services::ToString(error), adUnit, message));
    }
    if (adUnit == _adUnitIdInterstitial) {
        // The start-up rule whenever Open_Int holds, whether or not the start-up phase is over.
        if (m) m->Interstitial_LoadFailed(AdsManager::StartUpRule::WhileOpenInt);
        world().log().Info("Load Failed INT: " +
                           Bracketed(services::ToString(error), adUnit, message));
    }
    if (m && adUnit == _adUnitIdReward) m->Rewarded_LoadFailed();
}

void UnityAds::OnUnityAdsShowFailure(const std::string& adUnit, services::UnityAdsError error,
                                     const std::string& message) {
    AdsManager* m = AdsManager::Instance;
    // A failed show takes the same path as a close, which hides the loader and re-arms, but
    // nothing is paid.
    if (m && adUnit == _adUnitIdReward) m->Rewarded_Ended(*this);
    if (m && adUnit == _adUnitIdInterstitial)
        m->Interstitial_Ended(*this, AdsManager::InterstitialEnd::ShowFailed, kEnded);
    world().log().Info(std::string("OnUnityAdsShowFailure: [") + services::ToString(error) +
                       "]: " + message);
}

void UnityAds::OnUnityAdsShowStart(const std::string& adUnit) {
    world().log().Info("OnUnityAdsShowStart: " + adUnit);
}
void UnityAds::OnUnityAdsShowClick(const std::string& adUnit) {
    world().log().Info("OnUnityAdsShowClick: " + adUnit);
}

void UnityAds::OnUnityAdsShowComplete(const std::string& adUnit,
                                      services::UnityAdsCompletionState state) {
    AdsManager* m = AdsManager::Instance;
    const std::string line =
        std::string("OnUnityAdsShowComplete: [") + services::ToString(state) + "]: " + adUnit;
    // Completion matters for the rewarded unit alone. An interstitial that was skipped still
    // counts as closed and runs its end steps.
    const bool completed = state == services::UnityAdsCompletionState::COMPLETED;
    if (m && adUnit == _adUnitIdReward && completed) {
        // Counts only rewarded ads watched to completion, so this number is not comparable with
        // ironSource's, which counts each close.
        ++URcounter;
        if (analytics) analytics->SendCounter("URewardCounter", URcounter);
        // Unity has no separate reward event here, so completion is the moment to pay, before the
        // end steps re-arm the format.
        m->PayOut();
        m->Rewarded_Ended(*this);
    } else if (m && adUnit == _adUnitIdInterstitial) {
        ++UIcounter;
        if (analytics) analytics->SendCounter("UInterstitialCounter", UIcounter);
        m->Interstitial_Ended(*this, AdsManager::InterstitialEnd::Closed, kEnded);
    } else if (m && adUnit == _adUnitIdReward) {
        // Ended without being completed: nothing is paid, but the offers go on.
        m->Rewarded_Ended(*this);
    }
    world().log().Info(line);
}

nlohmann::json UnityAds::State() const {
    return {{"units",
             {{"banner", _adUnitIdBanner},
              {"interstitial", _adUnitIdInterstitial},
              {"rewarded", _adUnitIdReward}}},
            {"bannerOnShow", bannerOnShow_},
            {"UIcounter", UIcounter},
            {"URcounter", URcounter}};
}
