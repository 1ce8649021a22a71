#pragma once
// What the screens ask of the ad manager. The ad manager implements it and registers its live
// instance; while none exists, callers skip the call.

class Ads_Interface {
  public:
    virtual ~Ads_Interface() = default;
    virtual void DestroyAndLoadAgainBanner(bool showAgain, bool alter) = 0;
    virtual void InterstitialAdsShow(bool IsSkip) = 0;
    virtual void RewardAdsShow() = 0;
    virtual bool RewardAdsLoaded() const = 0;
    virtual bool isAdShowing() const = 0;
    // The watch-an-ad offers mark a full-screen ad as about to show.
    virtual void SetAdShowing(bool showing) = 0;

    // The loading screen's start-up interstitial: the configuration's Open_Int (false while
    // there is no configuration yet), and the request under the start-up rule (at the chain's
    // last turn Open_Int is cleared first; the request does not count against the skip cap).
    virtual bool OpenInt() const = 0;
    virtual void StartUpInterstitialShow() = 0;

    // The live ad manager, or null. Set and cleared by the ad manager itself.
    static Ads_Interface* Current() { return current_; }

  protected:
    static void SetCurrent(Ads_Interface* manager) { current_ = manager; }
    static void ClearCurrent(Ads_Interface* manager) {
        if (current_ == manager) current_ = nullptr;
    }

  private:
    inline static Ads_Interface* current_ = nullptr;
};
