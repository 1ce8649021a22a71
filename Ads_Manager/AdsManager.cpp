/*
 * Decides which network serves the next banner, interstitial or rewarded ad and carries out the
 * steps around it. AfterConfig starts the run: Wait_Config filters the configured sequences and
 * creates the adapters, then LoadAds drops networks that are not ready and arms the formats. Arm
 * moves a rotation's front letter into that format's armed list; the show methods take it from
 * there and call the adapter, whose answers come back through the Interstitial_ and Rewarded_
 * methods to retry or arm again. The loader, isAdShowing and DDOL_Manager's isGameStart are shared
 * with the adapters, so the order of steps matters.
 */
#include "Ads_Manager/AdsManager.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "Ads_Manager/AdmobScript/AdmobAdapter.h"
#include "Ads_Manager/IronSourceAds.h"
#include "Ads_Manager/UnityAds.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/World.h"
#include "services/AdNetworks.h"

namespace {

// The ad layer's part of each network (services::kAdNetworks has the rest): the adapter object
// made from its template, how the template is made, and its two switches in the configuration.
// Every per-network step walks this table in this order.
struct Network {
    const services::AdNetwork* network;
    const char* objectName;
    // A pointer to the manager's own prefab member: UseAdapterTemplates writes through it and
    // CreateAdapter reads through it, so both stay in step with the table.
    engine::Prefab AdsManager::*prefab;
    engine::Prefab (*makeTemplate)(const AdServices&);
    // The switches are read from the configuration at each call and not cached, so
    // SwitchAllNetworksOff takes effect at once.
    bool (*on)(const AdsConfig&);
    bool (*bannerOn)(const AdsConfig&);
    char letter() const { return network->letter; }
};

// A row's position is also its index in adapters_, so a new network needs a slot there as well as
// a row here.
constexpr std::array<Network, 3> kNetworks{{
    {&services::kAdMob, "AdmobAds", &AdsManager::AdmobAdsPrefab, &AdmobAdapter::Template,
     [](const AdsConfig& c) { return c.admobConfig.Admob; },
     [](const AdsConfig& c) { return c.admobConfig.AdmobBannerStart; }},
    {&services::kUnityAds, "UnityAds", &AdsManager::UnityAdsPrefab, &UnityAds::Template,
     [](const AdsConfig& c) { return c.unityConfig.Unity; },
     [](const AdsConfig& c) { return c.unityConfig.UnityBanner; }},
    {&services::kIronSource, "IronSourceAds", &AdsManager::IronSourceAdsPrefab,
     &IronSourceAds::Template, [](const AdsConfig& c) { return c.ironSourceConfig.IronSource; },
     [](const AdsConfig& c) { return c.ironSourceConfig.IronSourceBanner; }},
}};

// The network's place in the table, or -1 for any other character.
int NetworkIndex(char letter) {
    for (std::size_t i = 0; i < kNetworks.size(); ++i)
        if (kNetworks[i].letter() == letter) return static_cast<int>(i);
    return -1;
}

bool NoConnectionPanelUp() {
    return DDOL_Manager::Instance && DDOL_Manager::Instance->isPopup;
}

// Takes out repeats too, as a rotation may name a network more than once: G, U, G without G leaves
// U.
void RemoveAll(std::vector<char>& rotation, char letter) {
    rotation.erase(std::remove(rotation.begin(), rotation.end(), letter), rotation.end());
}

std::string Letters(const std::vector<char>& list) {
    return std::string(list.begin(), list.end());
}

}  // namespace

AdsManager::AdsManager() {
    RegisterInvokable("Wait_Open", [this] { Wait_Open(); });
    RegisterInvokable("LoadAds", [this] { LoadAds(); });
    RegisterInvokable("StopLoader", [this] { StopLoader(); });
    RegisterInvokable("Wait_RewardedShown", [this] { Wait_RewardedShown(); });
}

AdsManager::~AdsManager() {
    ClearCurrent(this);
}

void AdsManager::Awake() {
    // The first manager wins. A later one marks itself as the duplicate and destroys its object
    // before it becomes current or is kept across scenes.
    if (!instance_.ClaimIfFree(*this)) {
        duplicate_ = true;
        world().Destroy(gameObject());
        return;
    }
    SetCurrent(this);
    world().DontDestroyOnLoad(gameObject());
}

void AdsManager::OnApplicationPause(bool paused) {
    // Only a pause that leaves the app out of the background gets past this line, as when a
    // full-screen ad takes over. Going to the background leaves the loader and its timers alone.
    if (!paused || world().application().inBackground) return;
    // The ad's screen covers the loader: its hides from before would only fire after the ad,
    // into the next request's wait.
    CancelInvoke("StopLoader");
    StopLoader();
}

bool AdsManager::OpenInt() const {
    return adsConfig && adsConfig->AdsSequence.Open_Int;
}
bool AdsManager::NetworkOn(char letter) const {
    const int index = NetworkIndex(letter);
    return adsConfig && index >= 0 && kNetworks[index].on(*adsConfig);
}
bool AdsManager::NetworkBannerOn(char letter) const {
    const int index = NetworkIndex(letter);
    // NetworkOn comes first because it is false for an unknown letter and for a missing
    // configuration; without it the table would be indexed with -1 or a null record read.
    return NetworkOn(letter) && kNetworks[index].bannerOn(*adsConfig);
}
void AdsManager::ClearOpenInt() {
    // This writes to the shared configuration record, so the other holders of the record see the
    // start-up interstitial as done too.
    if (adsConfig) adsConfig->AdsSequence.Open_Int = false;
}

bool AdsManager::isAdmob() const {
    return NetworkOn('G');
}
bool AdsManager::isUnity() const {
    return NetworkOn('U');
}
bool AdsManager::isIronSource() const {
    return NetworkOn('I');
}
bool AdsManager::isAdmobBanner() const {
    return NetworkBannerOn('G');
}
bool AdsManager::isUnityBanner() const {
    return NetworkBannerOn('U');
}
bool AdsManager::isIronSourceBanner() const {
    return NetworkBannerOn('I');
}

// Gives null for an unknown letter, an adapter never made and one already destroyed, so callers
// must test the result.
Ad_Network_Adapter* AdsManager::Adapter(char letter) const {
    const int index = NetworkIndex(letter);
    if (index < 0) return nullptr;
    engine::GameObject* object = adapters_[index].get();
    if (!object || object->IsDestroyed()) return nullptr;
    return object->GetComponentInChildren<Ad_Network_Adapter>(true);
}

// Keeps the configured order and repeats but drops letters that are switched off and characters
// that are no network. With Unity off, "G,U,I" becomes G, I.
void AdsManager::SetSequence(const std::string& seq, std::vector<char>& sequence,
                             bool IsBanner) const {
    sequence.clear();
    for (const char c : seq)
        if (IsBanner ? NetworkBannerOn(c) : NetworkOn(c)) sequence.push_back(c);
}

void AdsManager::Arm(Format format, bool alter) {
    std::vector<char>& rotation = format == kBanner         ? Banner_Sequence
                                  : format == kInterstitial ? Intersitial_Sequence
                                                            : Reward_Sequence;
    std::vector<char>& armed = format == kBanner         ? BannerAdsLoaded
                               : format == kInterstitial ? InterstitialAdsLoaded
                                                         : RewardAdsLoaded;
    std::int32_t& retries = RetryCount[format];

    if (format == kBanner && CheckOffline()) return;
    if (rotation.empty()) return;
    // Emptied before the end-of-chain test, because callers recognise a finished chain by the
    // empty armed list. The two returns above leave the list as it was.
    armed.clear();
    if (alter) {
        // With a single entry this is 0 >= 0, so the first failure ends the chain. Full-screen
        // formats keep their count here, which InterstitialChainAtLastTurn relies on; banners go
        // back to 0 so that a later call can move on.
        if (retries >= static_cast<std::int32_t>(rotation.size()) - 1) {
            // Every entry of this chain has had its turn.
            if (format == kBanner) retries = 0;
            return;
        }
        ++retries;
    } else {
        retries = 0;
    }
    const char letter = rotation.front();
    armed.push_back(letter);
    rotation.erase(rotation.begin());
    rotation.push_back(letter);

    // A banner is loaded as soon as it is armed. The full-screen formats are only marked here and
    // load when a show is asked for.
    if (format == kBanner) {
        if (Ad_Network_Adapter* adapter = Adapter(letter))
            adapter->LoadBanner();
        else
            world().log().Warning(std::string("No ad adapter for network ") + letter +
                                  " to load a banner.");
    }
}

void AdsManager::LoadBannerAd(bool alter) {
    Arm(kBanner, alter);
}
void AdsManager::InterstitialRequest(bool alter) {
    if (!alter) interstitialChainFailed_ = false;
    Arm(kInterstitial, alter);
}
void AdsManager::RewardRequest(bool alter) {
    Arm(kReward, alter);
}

void AdsManager::DestroyAndLoadAgainBanner(bool showAgain, bool alter) {
    // Offline or without banner turns nothing is touched, so a banner already up stays up.
    if (CheckOffline() || Banner_Sequence.empty()) return;
    if (!BannerAdsLoaded.empty()) {
        const char letter = BannerAdsLoaded.front();
        BannerAdsLoaded.erase(BannerAdsLoaded.begin());
        if (Ad_Network_Adapter* adapter = Adapter(letter)) adapter->TakeDownBanner();
    }
    if (showAgain) LoadBannerAd(alter);
}

void AdsManager::InterstitialAdsShow(bool IsSkip) {
    // A chain that ended with every network failed starts again at a new request, as the
    // rewarded offers do, instead of leaving the format dead for the run.
    if (interstitialChainFailed_ && InterstitialAdsLoaded.empty() && !keptInterstitial_ &&
        !interstitialLoading_ && !IsInterstitialAdLoad)
        InterstitialRequest(false);
    // Nothing armed and nothing kept also covers a load already under way, so a second request
    // during it is ignored.
    if (InterstitialAdsLoaded.empty() && !keptInterstitial_) return;
    if (IsSkip) {
        const std::int32_t skip = adsConfig ? adsConfig->AdsSequence.Interstitial_Skip : 0;
        // With Interstitial_Skip at 2, two requests only raise the counter to 1 and 2; the third
        // sets it back to 0 and goes on. At 0 no request is skipped.
        if (Int_Counter < skip) {
            ++Int_Counter;
            return;
        }
        Int_Counter = 0;
    }
    // The slot is emptied before the adapter is called, since the adapter may answer during the
    // call and change the same state.
    if (const char kept = std::exchange(keptInterstitial_, 0)) {
        // Loaded after its loader went: paid for already, so this turn is its.
        if (Ad_Network_Adapter* adapter = Adapter(kept))
            adapter->ShowLoadedInterstitial();
        else
            Interstitial_NotReady();
        return;
    }
    const char letter = InterstitialAdsLoaded.front();
    InterstitialAdsLoaded.erase(InterstitialAdsLoaded.begin());
    if (Ad_Network_Adapter* adapter = Adapter(letter)) {
        // Recorded before the load so that an answer given at once finds it; Interstitial_Loaded
        // takes the letter from here if the ad has to be kept.
        interstitialLoading_ = letter;
        adapter->LoadInterstitial();
    } else
        world().log().Warning(std::string("No ad adapter for network ") + letter +
                              " to load an interstitial.");
}

void AdsManager::RewardAdsShow() {
    if (RewardAdsLoaded.empty()) return;
    const char letter = RewardAdsLoaded.front();
    RewardAdsLoaded.erase(RewardAdsLoaded.begin());
    // Within the loader's time the ad shows, or the offers are armed again without it.
    CancelInvoke("Wait_RewardedShown");
    Invoke("Wait_RewardedShown", kLoaderSeconds);
    // Must be set before the load: Rewarded_LoadFailed ignores failures while it is false.
    rewardedWaiting_ = true;
    if (Ad_Network_Adapter* adapter = Adapter(letter))
        adapter->LoadReward();
    else
        world().log().Warning(std::string("No ad adapter for network ") + letter +
                              " to load a rewarded ad.");
}

bool AdsManager::InterstitialChainAtLastTurn() const {
    // The size is made signed before 1 is taken off. An empty rotation then gives 0 >= -1, which
    // is true; unsigned arithmetic would wrap to a huge number.
    return RetryCount[kInterstitial] >= static_cast<std::int32_t>(Intersitial_Sequence.size()) - 1;
}

void AdsManager::StartUpInterstitialShow() {
    // On the last network the start-up wish is dropped before loading. The adapter then puts up
    // the loader as for an ordinary interstitial, and a further failure is no longer handled as
    // start-up.
    if (InterstitialChainAtLastTurn()) ClearOpenInt();
    InterstitialAdsShow(false);
}

// Runs the steps in the order the adapter gives and leaves out those it does not name. Steps
// depend on earlier ones, so an order is part of the behaviour and not a matter of style.
void AdsManager::Interstitial_Ended(engine::Component& adapter, InterstitialEnd end,
                                    std::span<const EndStep> order) {
    DDOL_Manager* ddol = DDOL_Manager::Instance;
    for (const EndStep step : order) switch (step) {
            case EndStep::StopLoader:
                StopLoader();
                break;
            case EndStep::GameStarted:
                if (ddol) ddol->isGameStart = true;
                break;
            case EndStep::FirstBannerDown:
                // Happens once per DDOL_Manager flag: the banner up at that moment is taken down
                // and none is loaded in its place.
                if (ddol && !ddol->IsBannerFirstTime) {
                    ddol->IsBannerFirstTime = true;
                    DestroyAndLoadAgainBanner(false, false);
                }
                break;
            case EndStep::ClearOpenInt:
                // A closed ad has fulfilled the start-up wish. After a failed show the wish stays
                // while the chain still has networks to try.
                if (end == InterstitialEnd::Closed || InterstitialChainAtLastTurn()) ClearOpenInt();
                break;
            case EndStep::ClearLoaded:
                IsInterstitialAdLoad = false;
                keptInterstitial_ = 0;
                interstitialLoading_ = 0;
                break;
            case EndStep::ReArm:
                InterstitialRequest(false);
                break;
            case EndStep::AllowAppOpen:
                adapter.StartCoroutine(AllowAppOpen());
                break;
        }
}

void AdsManager::Interstitial_LoadFailed(StartUpRule rule) {
    // A failure that arrives while an interstitial counts as loaded must not move the rotation
    // away from it.
    if (IsInterstitialAdLoad) return;
    interstitialLoading_ = 0;
    InterstitialRequest(true);
    // Every entry had its turn: the chain ends here, and a new request starts the next one.
    if (InterstitialAdsLoaded.empty()) {
        interstitialChainFailed_ = true;
        return;
    }
    const bool gameStarted = DDOL_Manager::Instance && DDOL_Manager::Instance->isGameStart;
    // WhileOpenInt treats the failure as start-up for as long as Open_Int is set; BeforeGameStart
    // also needs isGameStart to be false.
    const bool startUp = OpenInt() && (rule == StartUpRule::WhileOpenInt || !gameStarted);
    // The start-up path loads the next network at once. The other path goes through the skip
    // count, so with Interstitial_Skip above 0 the next network may stay armed until a later
    // request.
    if (startUp)
        StartUpInterstitialShow();
    else
        InterstitialAdsShow(true);
}

void AdsManager::Interstitial_NotReady() {
    IsInterstitialAdLoad = false;
    keptInterstitial_ = 0;
    interstitialLoading_ = 0;
    InterstitialRequest(false);
}

// Returns true when the adapter should show the ad now. Otherwise the player has moved on since
// the loader went, so the network's letter is kept and the next request that is not skipped shows
// this ad instead of loading another.
bool AdsManager::Interstitial_Loaded() {
    IsInterstitialAdLoad = true;
    const char network = std::exchange(interstitialLoading_, 0);
    if (LoaderShown() || OpenInt()) return true;
    keptInterstitial_ = network;
    return false;
}

// Cancelling the wait matters here: if it ran out under a showing ad, it would arm the offers
// again and start clearing isAdShowing.
void AdsManager::Rewarded_Showing() {
    CancelInvoke("Wait_RewardedShown");
    rewardedWaiting_ = false;
    isAdShowing = true;
}

void AdsManager::Wait_RewardedShown() {
    rewardedWaiting_ = false;
    world().log().Info(
        "No rewarded ad showed within the loader's time: the offers are armed again.");
    IsRewardAdLoad = false;
    RewardRequest(false);
    StartCoroutine(AllowAppOpen());
}

void AdsManager::Rewarded_Ended(engine::Component& adapter) {
    CancelInvoke("Wait_RewardedShown");
    rewardedWaiting_ = false;
    StopLoader();
    IsRewardAdLoad = false;
    RewardRequest(false);
    adapter.StartCoroutine(AllowAppOpen());
}

void AdsManager::Rewarded_LoadFailed() {
    if (IsRewardAdLoad) return;
    // The answer of a request whose wait is over: the offers were armed again meanwhile, and
    // moving that chain on would load an ad nobody asked for.
    if (!rewardedWaiting_) return;
    RewardRequest(true);
    // An empty list means the last network failed too. rewardedWaiting_ stays true until the wait
    // runs out, and Wait_RewardedShown then starts a new chain.
    if (RewardAdsLoaded.empty()) {
        // The chain has had every turn: the offers are armed again when its wait is over.
        if (!IsInvoking("Wait_RewardedShown")) Invoke("Wait_RewardedShown", kLoaderSeconds);
        return;
    }
    RewardAdsShow();
}

void AdsManager::Rewarded_NotReady() {
    CancelInvoke("Wait_RewardedShown");
    rewardedWaiting_ = false;
    IsRewardAdLoad = false;
    RewardRequest(false);
}

void AdsManager::PayOut() {
    GamePlay* board = GamePlay::Inst;
    if (!board) return;  // no offer was made without a board: nothing to pay
    Prefs_Keys::PayOut(world().prefs(), board->isResetreward, board->isHint_reward);
}

// Has to run before Wait_Config creates adapters; a prefab still empty at that point leaves its
// network without one.
void AdsManager::UseAdapterTemplates(const AdServices& services) {
    for (const Network& network : kNetworks) this->*network.prefab = network.makeTemplate(services);
}

void AdsManager::StartLoader() {
    if (Loader) Loader->SetActive(true);
    // Each call schedules its own hide; an earlier schedule is neither cancelled nor moved.
    Invoke("StopLoader", kLoaderSeconds);
}

void AdsManager::StopLoader() {
    // Tested before the loader is switched off, so the count covers real hides and not the timers
    // that find it already gone.
    if (LoaderShown()) ++loaderHides_;
    if (Loader) Loader->SetActive(false);
}

bool AdsManager::LoaderShown() const {
    return Loader && Loader->activeSelf();
}

engine::Routine AdsManager::AllowAppOpen() {
    // Runs on another component's timeline, which may outlive this manager.
    engine::Ref<AdsManager> self = refAs<AdsManager>();
    // Closing an ad resumes the app. Keeping isAdShowing true for these 2 seconds stops that
    // resume from showing an app-open ad.
    co_await engine::Wait(2.0);
    if (self) self->isAdShowing = false;
}

bool AdsManager::CheckOffline() const {
    return !engine::Online(world().application().internetReachability());
}

void AdsManager::CreateAdapter(std::size_t index) {
    const Network& network = kNetworks[index];
    engine::Ref<engine::GameObject>& slot = adapters_[index];
    if (slot) return;  // a configuration applied again keeps the adapter it has
    const engine::Prefab& prefab = this->*network.prefab;
    // The slot stays empty after this error, and Wait_LoadAds then takes the network out of the
    // rotations.
    if (!prefab) {
        world().log().Error(std::string("No adapter template for ad network ") + network.letter() +
                            ".");
        return;
    }
    slot = world().Instantiate(prefab, network.objectName, {}).ref();
}

engine::Routine AdsManager::Wait_Config() {
    if (NoConnectionPanelUp()) co_await engine::Until([] { return !NoConnectionPanelUp(); });
    if (!adsConfig) {
        world().log().Warning("Wait_Config without an ad configuration.");
        co_return;
    }
    // Taken after the wait, so a configuration replaced while the panel was up is the one used.
    AdsConfig& c = *adsConfig;
    // A configuration that names the running app version turns the networks off. This must come
    // before the sequences and adapters are made, as both read the switches.
    if (c.AdsSequence.CurrentVersion == world().application().version) SwitchAllNetworksOff(c);
    const bool anyOn =
        std::any_of(kNetworks.begin(), kNetworks.end(), [&](const Network& n) { return n.on(c); });
    // Without an ad that can end the start-up, a timer starts the game. Otherwise isGameStart is
    // left to the end of an ad.
    if (!anyOn || !c.AdsSequence.Open_Int) Invoke("Wait_Open", 3.5f);

    SetSequence(c.AdsSequence.Banner_Sequence, Banner_Sequence, true);
    SetSequence(c.AdsSequence.Reward_Sequence, Reward_Sequence, false);
    SetSequence(c.AdsSequence.Interstitial_Sequence, Intersitial_Sequence, false);

    for (std::size_t i = 0; i < kNetworks.size(); ++i)
        if (kNetworks[i].on(c)) CreateAdapter(i);

    // The adapters' SDKs have these 3 seconds to start, since readiness is checked only once
    // afterwards, when a connection is there.
    Invoke("LoadAds", 3.0f);
}

void AdsManager::LoadAds() {
    StartCoroutine(Wait_LoadAds());
}

engine::Routine AdsManager::Wait_LoadAds() {
    // Mobile data is enough by itself, while a local network also needs the no-connection panel to
    // be down.
    auto canLoad = [this] {
        const engine::Reachability r = world().application().internetReachability();
        return r == engine::Reachability::ReachableViaCarrierDataNetwork ||
               (r == engine::Reachability::ReachableViaLocalAreaNetwork && !NoConnectionPanelUp());
    };
    if (!canLoad()) co_await engine::Until(canLoad);

    for (std::size_t i = 0; i < kNetworks.size(); ++i) {
        const char letter = kNetworks[i].letter();
        // A network that is off and has no adapter is already missing from the rotations, because
        // SetSequence left its letter out.
        if (!NetworkOn(letter) && !adapters_[i]) continue;
        // A switched-on network whose adapter could not be made counts as not ready.
        Ad_Network_Adapter* adapter = Adapter(letter);
        if (!adapter || !adapter->IsReady()) {
            // Not ready now means no turns for the rest of the run.
            RemoveAll(Intersitial_Sequence, letter);
            RemoveAll(Reward_Sequence, letter);
            RemoveAll(Banner_Sequence, letter);
            world().log().Info(std::string("Ad network ") + letter +
                               " is not ready: it has no turns for the rest of the run.");
            continue;
        }
        if (!adsConfig || !kNetworks[i].bannerOn(*adsConfig)) RemoveAll(Banner_Sequence, letter);
    }

    co_await engine::Wait(0.5);
    // These two calls only arm the formats; no full-screen ad is requested until one is to be
    // shown.
    InterstitialRequest(false);
    RewardRequest(false);

    // The callback is optional. Without it, or with the panel already gone, no first banner is
    // loaded from here.
    if (loadingPanelShown && loadingPanelShown()) {
        DestroyAndLoadAgainBanner(true, false);
        world().log().Info("UU");
    }
}

void AdsManager::Wait_Open() {
    if (DDOL_Manager::Instance) DDOL_Manager::Instance->isGameStart = true;
}

void AdsManager::AfterConfig() {
    StartCoroutine(Wait_Config());
}

// Builds a report from the current fields and changes nothing. An adapter that was never made has
// no entry under adapters, and keptInterstitial is empty text when no ad is waiting.
nlohmann::json AdsManager::StateJson() const {
    nlohmann::json state;
    state["config"] = static_cast<bool>(adsConfig);
    state["OpenInt"] = OpenInt();
    state["Banner_Sequence"] = Letters(Banner_Sequence);
    state["Intersitial_Sequence"] = Letters(Intersitial_Sequence);
    state["Reward_Sequence"] = Letters(Reward_Sequence);
    state["BannerAdsLoaded"] = Letters(BannerAdsLoaded);
    state["InterstitialAdsLoaded"] = Letters(InterstitialAdsLoaded);
    state["RewardAdsLoaded"] = Letters(RewardAdsLoaded);
    state["RetryCount"] = RetryCount;
    state["Int_Counter"] = Int_Counter;
    state["isAdShowing"] = isAdShowing;
    state["IsInterstitialAdLoad"] = IsInterstitialAdLoad;
    state["IsRewardAdLoad"] = IsRewardAdLoad;
    state["keptInterstitial"] = keptInterstitial_ ? std::string(1, keptInterstitial_) : "";
    state["loaderShown"] = LoaderShown();

    nlohmann::json banner;
    banner["network"] = nullptr;
    banner["onShow"] = false;
    // The front of the armed list is the network whose banner was last asked for; onShow tells
    // whether it has really come up.
    if (!BannerAdsLoaded.empty()) {
        const char letter = BannerAdsLoaded.front();
        banner["network"] = std::string(1, letter);
        const Ad_Network_Adapter* adapter = Adapter(letter);
        banner["onShow"] = adapter && adapter->BannerOnShow();
    }
    state["banner"] = banner;

    nlohmann::json adapters = nlohmann::json::object();
    for (const Network& network : kNetworks)
        if (const Ad_Network_Adapter* adapter = Adapter(network.letter())) {
            nlohmann::json a = adapter->State();
            a["ready"] = adapter->IsReady();
            adapters[std::string(1, network.letter())] = a;
        }
    state["adapters"] = adapters;
    return state;
}
