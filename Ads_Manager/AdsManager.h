#pragma once
// The ad sequencing manager: one rotation of network letters per format, one armed network per
// format, the loader overlay, the interstitial skip cap and the app-open guard.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "Ads_Manager/Ad_Network_Adapter.h"
#include "Ads_Manager/StartingAds.h"
#include "Scripts/Ads_Interface.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"

struct AdServices;

namespace ads_detail {
// The screens' interface names two of the manager's fields as calls. The manager keeps the
// fields under their own names (which hide these calls inside the manager) and answers the calls
// through the two hooks.
class FieldsAsScreenCalls : public Ads_Interface {
  public:
    bool RewardAdsLoaded() const final { return RewardArmed(); }
    bool isAdShowing() const final { return AdShowingNow(); }

  protected:
    virtual bool RewardArmed() const = 0;
    virtual bool AdShowingNow() const = 0;
};
}  // namespace ads_detail

class AdsManager : public engine::Component, public ads_detail::FieldsAsScreenCalls {
  public:
    std::shared_ptr<AdsConfig> adsConfig;  // shared with StartingAds::config; null until hand-over
    std::vector<char> Banner_Sequence;
    std::vector<char> Intersitial_Sequence;
    std::vector<char> Reward_Sequence;
    std::vector<char> BannerAdsLoaded;        // empty or one letter
    std::vector<char> InterstitialAdsLoaded;  // empty or one letter
    std::vector<char> RewardAdsLoaded;        // empty or one letter
    engine::Prefab AdmobAdsPrefab;
    engine::Prefab UnityAdsPrefab;
    engine::Prefab IronSourceAdsPrefab;
    bool isAdShowing = false;
    bool IsInterstitialAdLoad = false;
    bool IsRewardAdLoad = false;
    std::int32_t Int_Counter = 0;
    std::array<std::int32_t, 3> RetryCount{};  // 0 banner, 1 interstitial, 2 rewarded
    engine::Ref<engine::GameObject> Loader;
    static inline AdsManager* Instance = nullptr;

    // Whether the loading screen's loading panel is up; the first loading pass shows a banner
    // then. Reads the live loading screen; tests may replace it, and unset reads as not up.
    std::function<bool()> loadingPanelShown;

    AdsManager();
    ~AdsManager() override;
    void Awake() override;
    // A full-screen ad opening over the app ends the loader's waits from before it (see
    // StartLoader); the platform sending the app away does not.
    void OnApplicationPause(bool paused) override;

    // Derived from the record; false while there is none (the loading screen asks early).
    bool OpenInt() const override;
    bool isAdmob() const;
    bool isUnity() const;
    bool isIronSource() const;
    bool isAdmobBanner() const;
    bool isUnityBanner() const;
    bool isIronSourceBanner() const;
    // The same for any character: false for one that names no network.
    bool NetworkOn(char letter) const;
    bool NetworkBannerOn(char letter) const;

    void LoadBannerAd(bool alter);
    void DestroyAndLoadAgainBanner(bool showAgain, bool alter) override;
    void InterstitialRequest(bool alter);
    void RewardRequest(bool alter);
    void InterstitialAdsShow(bool IsSkip) override;
    void RewardAdsShow() override;
    void SetAdShowing(bool showing) override { isAdShowing = showing; }
    void ClearOpenInt();
    // Every entry of the interstitial chain has had its turn but the one armed now.
    bool InterstitialChainAtLastTurn() const;
    // The start-up rule, shared by the adapters' load failures and the loading screen: when the
    // chain is at its last turn, clear Open_Int first; then ask outside the skip cap.
    void StartUpInterstitialShow() override;

    // ---- What the adapters report: one path per outcome, whichever network it came from ----

    // The steps after an interstitial leaves the screen. Each network takes them in an order of
    // its own, which its adapter passes; they are the same steps.
    enum class EndStep {
        StopLoader,
        GameStarted,      // DDOL_Manager.isGameStart: the start-up phase is over
        FirstBannerDown,  // the run's first interstitial to end takes the banner down
        ClearOpenInt,     // after a close whenever set; after a failure at the chain's last turn
        ClearLoaded,      // IsInterstitialAdLoad
        ReArm,            // a plain request
        AllowAppOpen,     // on the adapter's timeline
    };
    enum class InterstitialEnd { Closed, ShowFailed };
    void Interstitial_Ended(engine::Component& adapter, InterstitialEnd end,
                            std::span<const EndStep> order);
    // Where a network applies the start-up rule to a failed load: only before the start-up
    // phase is over (AdMob, ironSource), or whenever Open_Int holds (Unity Ads).
    enum class StartUpRule { BeforeGameStart, WhileOpenInt };
    // Ignored while an interstitial is loaded; otherwise the chain moves on to its next network
    // and asks it, under the start-up rule or the skip cap.
    void Interstitial_LoadFailed(StartUpRule rule);
    // Found not ready when it was to show: a plain request arms the format again.
    void Interstitial_NotReady();
    // An interstitial has loaded (IsInterstitialAdLoad is set): whether the adapter shows it
    // now, because the loader is up or the start-up interstitial is wanted. Otherwise it is
    // kept, and the next interstitial request shows it instead of asking for a new one.
    bool Interstitial_Loaded();
    // The network whose loaded interstitial is kept for the next request, or 0.
    char KeptInterstitial() const { return keptInterstitial_; }

    // A rewarded ad is about to show (isAdShowing is set). A rewarded request that has not come
    // to this within the loader's 6 s (never filled, filled too late, or every network of the
    // chain failed) arms the rotation again with a plain request and releases the flags
    // (Wait_RewardedShown), so the watch-an-ad offers never go dead for the run.
    void Rewarded_Showing();
    // A rewarded ad closed (watched or not) or failed to show: the loader goes, the loaded flag
    // is cleared, a plain request re-arms, and the app-open ad is allowed again 2 s later (on the
    // adapter's timeline). The payout is not part of it: the networks pay on their reward events.
    void Rewarded_Ended(engine::Component& adapter);
    // Ignored while a rewarded ad is loaded; otherwise the next network is asked at once.
    void Rewarded_LoadFailed();
    void Rewarded_NotReady();
    // A rewarded ad earned its reward: "Reset", then "Hint", each plus 1 with a save, for each
    // payout flag the watch-an-ad offers set on the board (flags cleared as they pay).
    void PayOut();

    // The adapter templates made from `services`, one per network whose SDK is there.
    void UseAdapterTemplates(const AdServices& services);

    static constexpr float kLoaderSeconds = 6.0f;
    // Each call shows the loader and hides it 6 s of game time later; a later call neither
    // cancels nor moves an earlier hide. A hide belongs to the wait it was set for: when a
    // full-screen ad opens, the hides still due from before it are dropped with the loader.
    void StartLoader();
    void StopLoader();
    bool LoaderShown() const;
    // How many times the loader was hidden: a hide and a new show in one frame look to a
    // once-a-frame watcher like one long stay.
    int LoaderHides() const { return loaderHides_; }
    // Runs on the caller's timeline: 2 s later the app-open ad may show again.
    engine::Routine AllowAppOpen();
    bool CheckOffline() const;
    void SetSequence(const std::string& seq, std::vector<char>& sequence, bool IsBanner) const;

    engine::Routine Wait_Config();
    void LoadAds();
    engine::Routine Wait_LoadAds();
    void Wait_Open();
    void AfterConfig();
    void Wait_RewardedShown();

    // The adapter of a network letter, or null when it was not created or is gone.
    Ad_Network_Adapter* Adapter(char letter) const;

    // For the headless driver.
    nlohmann::json StateJson() const;

  private:
    enum Format { kBanner = 0, kInterstitial = 1, kReward = 2 };
    void Arm(Format format, bool alter);
    void CreateAdapter(std::size_t network);
    bool RewardArmed() const override { return !RewardAdsLoaded.empty(); }
    bool AdShowingNow() const override { return isAdShowing; }

    std::array<engine::Ref<engine::GameObject>, 3> adapters_;  // by network: G, U, I
    // The interstitial load under way (the network asked), and a loaded one kept for the next
    // request: together with the armed list they tell a quiet format from a dead one.
    char interstitialLoading_ = 0;
    char keptInterstitial_ = 0;
    bool interstitialChainFailed_ = false;  // every network of the last chain failed to load
    bool rewardedWaiting_ = false;          // a rewarded request waits for its ad to show
    bool duplicate_ = false;
    int loaderHides_ = 0;

    engine::InstanceClaim<AdsManager> instance_{Instance};
};
