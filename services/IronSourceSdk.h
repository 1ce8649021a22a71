#pragma once
// The ironSource SDK as its adapter uses it: initialise, integration check, banner,
// interstitial and rewarded video with their events, and the pause state; and a sandbox
// version answering as a profile says.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/SandboxHost.h"

namespace services {

struct IronSourceError {
    int code = 0;
    std::string description;
};

// The SDK's events; a subscriber sets the ones it listens to. Each fires on the frame loop.
struct IronSourceEvents {
    std::function<void()> onSdkInitializationCompletedEvent;

    std::function<void()> bannerOnAdLoadedEvent;
    std::function<void(const IronSourceError&)> bannerOnAdLoadFailedEvent;
    std::function<void()> bannerOnAdClickedEvent, bannerOnAdScreenPresentedEvent,
        bannerOnAdScreenDismissedEvent, bannerOnAdLeftApplicationEvent;

    std::function<void()> interstitialOnAdReadyEvent;
    std::function<void(const IronSourceError&)> interstitialOnAdLoadFailed;
    std::function<void()> interstitialOnAdOpenedEvent, interstitialOnAdClickedEvent,
        interstitialOnAdShowSucceededEvent;
    std::function<void(const IronSourceError&)> interstitialOnAdShowFailedEvent;
    std::function<void()> interstitialOnAdClosedEvent;

    std::function<void()> rewardedVideoOnAdOpenedEvent, rewardedVideoOnAdClosedEvent,
        rewardedVideoOnAdAvailable, rewardedVideoOnAdUnavailable;
    std::function<void(const IronSourceError&)> rewardedVideoOnAdShowFailedEvent;
    std::function<void()> rewardedVideoOnAdRewardedEvent, rewardedVideoOnAdClickedEvent;
};

class IronSourceSdk {
  public:
    virtual ~IronSourceSdk() = default;
    IronSourceEvents events;

    virtual void ValidateIntegration() = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // A standard banner at the bottom; it appears once loaded.
    virtual void LoadBanner() = 0;
    // Takes it down and drops the answer of a load still under way.
    virtual void DestroyBanner() = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
};

class SandboxIronSourceSdk : public IronSourceSdk {
  public:
    explicit SandboxIronSourceSdk(std::shared_ptr<SandboxHost> host) : host_(std::move(host)) {}

    void ValidateIntegration() override;
    void Init(const std::string& appKey) override;
    void OnApplicationPause(bool paused) override { pauses_.push_back(paused); }
    void LoadBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitialReady_; }
    void ShowInterstitial() override;
    void LoadRewardedVideo() override;
    bool IsRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void ShowRewardedVideo() override;

    const std::string& appKey() const { return appKey_; }
    // The pause states passed on, in order.
    const std::vector<bool>& pauses() const { return pauses_; }

  private:
    static void Fire(const std::function<void()>& event) {
        if (event) event();
    }
    std::shared_ptr<SandboxHost> host_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::shared_ptr<const bool> banner_ = std::make_shared<const bool>(true);
    std::string appKey_;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    std::uint64_t interstitialId_ = 0;
    std::uint64_t rewardedId_ = 0;
    std::vector<bool> pauses_;
};

}  // namespace services
