#pragma once
// What the ad manager asks of one ad network. Each network's adapter object is made from its
// template by the manager ('G' AdMob, 'U' Unity Ads, 'I' ironSource); the manager finds this
// interface on that object (or one of its children), so an adapter made of several controllers
// needs only one of them to implement it.
//
// The adapter answers through the manager (AdsManager::Instance), never through results. It
// translates its SDK's events into the manager's entry points, in its network's order:
//   - a full-screen load shows the loader (StartLoader; interstitials only while OpenInt() is
//     false); a loaded interstitial asks Interstitial_Loaded whether to show it now, a loaded
//     rewarded ad sets IsRewardAdLoad and shows while the loader is up; isAdShowing is set
//     before a full-screen ad is shown;
//   - load failures: Interstitial_LoadFailed (with where the network applies the start-up
//     rule), Rewarded_LoadFailed; a banner's: DestroyAndLoadAgainBanner(true, true);
//   - an ad that closed or failed to show: Interstitial_Ended (with the network's order of its
//     steps), Rewarded_Ended; found not ready at show time: Interstitial_NotReady,
//     Rewarded_NotReady;
//   - the reward earned: PayOut.
// Every callback arrives on the main loop.
#include <nlohmann/json.hpp>

class Ad_Network_Adapter {
  public:
    virtual ~Ad_Network_Adapter() = default;

    // The network's SDK has finished initialising. A network not ready when the manager's first
    // loading pass runs loses its turns for the run.
    virtual bool IsReady() const = 0;

    // Loads a banner and shows it at the bottom of the screen once loaded.
    virtual void LoadBanner() = 0;
    // Takes the banner down: AdMob and ironSource destroy it, Unity Ads only hides it.
    virtual void TakeDownBanner() = 0;
    // A banner of this network is on screen now (reports only; the rotation does not use it).
    virtual bool BannerOnShow() const = 0;

    // Loads a full-screen ad and shows it when it has loaded, under the loader rules above.
    virtual void LoadInterstitial() = 0;
    virtual void LoadReward() = 0;
    // Shows the interstitial that loaded after its loader went and was kept; one found not
    // ready answers Interstitial_NotReady (Unity Ads: its show failure).
    virtual void ShowLoadedInterstitial() = 0;

    // What the headless driver shows of it: consent, what is loaded, shown and counted.
    virtual nlohmann::json State() const { return nlohmann::json::object(); }
};
