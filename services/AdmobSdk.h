#pragma once
// The AdMob SDK with its consent library, as the AdMob adapter uses them, and sandbox versions
// that answer through the frame loop's due queue as a profile says.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/SandboxHost.h"

namespace services {

struct AdmobAdapterStatus {
    std::string name;
    std::string state;  // "Ready", "NotReady"
};
using AdmobInitStatus = std::vector<AdmobAdapterStatus>;

// A loaded interstitial, rewarded or app-open ad. Its events are set by the one who keeps it;
// each fires on the frame loop.
class AdmobFullScreenAd {
  public:
    virtual ~AdmobFullScreenAd() = default;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const std::string& error)> OnAdFullScreenContentFailed;
    std::function<void()> OnAdPaid, OnAdImpressionRecorded, OnAdClicked;

    // False once shown or destroyed: an ad is shown at most once.
    virtual bool CanShowAd() const = 0;
    // `onReward` (rewarded ads) runs when the viewer has earned the reward, before the close.
    virtual void Show(std::function<void()> onReward = {}) = 0;
    // Drops its pending events.
    virtual void Destroy() = 0;
};

class AdmobBannerView {
  public:
    virtual ~AdmobBannerView() = default;
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const std::string& error)> OnBannerAdLoadFailed;
    std::function<void()> OnAdPaid, OnAdImpressionRecorded, OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened, OnAdFullScreenContentClosed;

    // Loads with a new request; the banner appears at the bottom once loaded.
    virtual void LoadAd() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes it off the screen and drops its pending answers.
    virtual void Destroy() = 0;
    virtual std::string ResponseInfo() const = 0;
};

// A loaded native ad: the assets a panel of the app's own shows, and the views it registered.
struct AdmobNativeAd {
    std::string iconName;
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<std::uint32_t> iconPixels;  // straight ARGB, rows from the top
    std::string headline, body, store;
    std::vector<std::pair<std::string, std::string>> registered;  // (asset, view name)
    // A press on a registered view, as the SDK takes it: raises the loader's click event.
    std::function<void()> PerformClick;
    void Register(std::string asset, std::string viewName) {
        registered.emplace_back(std::move(asset), std::move(viewName));
    }
};

struct AdmobNativeHandlers {
    std::function<void(std::shared_ptr<AdmobNativeAd>)> OnNativeAdLoaded;
    std::function<void(const std::string& error)> OnAdFailedToLoad;
    std::function<void()> OnNativeAdClicked;
};

class AdmobSdk {
  public:
    using FullScreenLoaded = std::function<void(std::shared_ptr<AdmobFullScreenAd> ad,
                                                std::optional<std::string> error)>;
    virtual ~AdmobSdk() = default;

    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    virtual void SetRaiseAdEventsOnUnityMainThread(bool mainLoop) = 0;
    virtual void SetRequestConfiguration(std::vector<std::string> testDeviceIds) = 0;
    // The status is none when the start-up failed.
    virtual void Initialize(std::function<void(std::optional<AdmobInitStatus>)> done) = 0;

    // A standard banner view (320 x 50) at the bottom of the screen.
    virtual std::unique_ptr<AdmobBannerView> CreateBannerView(const std::string& adUnit) = 0;
    virtual void LoadInterstitial(const std::string& adUnit, FullScreenLoaded done) = 0;
    virtual void LoadRewarded(const std::string& adUnit, FullScreenLoaded done) = 0;
    virtual void LoadAppOpen(const std::string& adUnit, FullScreenLoaded done) = 0;
    // One loader per call, with a default request.
    virtual void LoadNative(const std::string& adUnit, AdmobNativeHandlers handlers) = 0;
};

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
const char* ToString(ConsentStatus status);  // "Unknown", "Required", "NotRequired", "Obtained"

struct ConsentRequest {
    bool tagForUnderAgeOfConsent = false;
    bool debugGeography = false;
    std::vector<std::string> testDeviceIds;
};

class ConsentLibrary {
  public:
    virtual ~ConsentLibrary() = default;
    // `done` gets the error's message when the update failed.
    virtual void Update(const ConsentRequest& request,
                        std::function<void(std::optional<std::string> error)> done) = 0;
    virtual void LoadAndShowConsentFormIfRequired(
        std::function<void(std::optional<std::string> formError)> done) = 0;
    virtual ConsentStatus status() const = 0;
    bool CanRequestAds() const {
        return status() == ConsentStatus::Obtained || status() == ConsentStatus::NotRequired;
    }
};

class SandboxAdmobSdk : public AdmobSdk {
  public:
    explicit SandboxAdmobSdk(std::shared_ptr<SandboxHost> host) : host_(std::move(host)) {}

    void SetiOSAppPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
    void SetRaiseAdEventsOnUnityMainThread(bool mainLoop) override { mainLoop_ = mainLoop; }
    void SetRequestConfiguration(std::vector<std::string> ids) override { testDevices_ = ids; }
    void Initialize(std::function<void(std::optional<AdmobInitStatus>)> done) override;
    std::unique_ptr<AdmobBannerView> CreateBannerView(const std::string& adUnit) override;
    void LoadInterstitial(const std::string& adUnit, FullScreenLoaded done) override;
    void LoadRewarded(const std::string& adUnit, FullScreenLoaded done) override;
    void LoadAppOpen(const std::string& adUnit, FullScreenLoaded done) override;
    void LoadNative(const std::string& adUnit, AdmobNativeHandlers handlers) override;

    int initializeCalls() const { return initializeCalls_; }
    bool eventsOnMainLoop() const { return mainLoop_; }
    const std::vector<std::string>& testDevices() const { return testDevices_; }

  private:
    void LoadFullScreen(AdFormat format, const std::string& adUnit, FullScreenLoaded done);

    std::shared_ptr<SandboxHost> host_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    bool pauseOnBackground_ = false;
    bool mainLoop_ = false;
    std::vector<std::string> testDevices_;
    int initializeCalls_ = 0;
};

class SandboxConsentLibrary : public ConsentLibrary {
  public:
    explicit SandboxConsentLibrary(std::shared_ptr<SandboxHost> host);

    void Update(const ConsentRequest& request,
                std::function<void(std::optional<std::string>)> done) override;
    void LoadAndShowConsentFormIfRequired(
        std::function<void(std::optional<std::string>)> done) override;
    ConsentStatus status() const override { return status_; }

  private:
    std::shared_ptr<SandboxHost> host_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    ConsentStatus status_ = ConsentStatus::Unknown;
};

}  // namespace services
