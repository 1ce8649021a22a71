#pragma once
// The Unity Ads SDK as its adapter uses it: initialise, load, show (with listeners), and the
// banner's position, show and hide; and a sandbox version answering as a profile says.
#include <map>
#include <memory>
#include <string>

#include "services/SandboxHost.h"

namespace services {

enum class UnityAdsCompletionState { COMPLETED, SKIPPED, UNKNOWN };
const char* ToString(UnityAdsCompletionState state);
enum class UnityAdsBannerPosition {
    TOP_LEFT,
    TOP_CENTER,
    TOP_RIGHT,
    BOTTOM_LEFT,
    BOTTOM_CENTER,
    BOTTOM_RIGHT,
    CENTER
};
enum class UnityAdsError { INTERNAL_ERROR, NO_FILL, NOT_READY, TIMEOUT };
const char* ToString(UnityAdsError error);

// A listener says how long it lives: answers to one that has gone are dropped.
class UnityAdsListener {
  public:
    virtual ~UnityAdsListener() = default;
    std::weak_ptr<const void> ListenerAlive() const { return alive_; }

  private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
class IUnityAdsInitializationListener : public virtual UnityAdsListener {
  public:
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(UnityAdsError error, const std::string& message) = 0;
};
class IUnityAdsLoadListener : public virtual UnityAdsListener {
  public:
    virtual void OnUnityAdsAdLoaded(const std::string& adUnit) = 0;
    virtual void OnUnityAdsFailedToLoad(const std::string& adUnit, UnityAdsError error,
                                        const std::string& message) = 0;
};
class IUnityAdsShowListener : public virtual UnityAdsListener {
  public:
    virtual void OnUnityAdsShowFailure(const std::string& adUnit, UnityAdsError error,
                                       const std::string& message) = 0;
    virtual void OnUnityAdsShowStart(const std::string& adUnit) = 0;
    virtual void OnUnityAdsShowClick(const std::string& adUnit) = 0;
    virtual void OnUnityAdsShowComplete(const std::string& adUnit,
                                        UnityAdsCompletionState state) = 0;
};

class UnityAdsSdk {
  public:
    virtual ~UnityAdsSdk() = default;
    virtual bool isSupported() const = 0;
    virtual std::string platformName() const = 0;
    virtual void Initialize(const std::string& gameId, bool testMode,
                            IUnityAdsInitializationListener& listener) = 0;
    virtual void Load(const std::string& adUnit, IUnityAdsLoadListener& listener) = 0;
    // Shows the unit's loaded ad without asking first; with none loaded the show fails.
    virtual void Show(const std::string& adUnit, IUnityAdsShowListener& listener) = 0;
    virtual void BannerSetPosition(UnityAdsBannerPosition position) = 0;
    // Loads the banner unit and shows it once loaded; a load failure reaches `listener`.
    virtual void BannerShow(const std::string& adUnit, IUnityAdsLoadListener& listener) = 0;
    // Hides the banner; a load still under way keeps its answer.
    virtual void BannerHide() = 0;
};

class SandboxUnityAdsSdk : public UnityAdsSdk {
  public:
    explicit SandboxUnityAdsSdk(std::shared_ptr<SandboxHost> host) : host_(std::move(host)) {}

    bool isSupported() const override { return true; }
    std::string platformName() const override { return "Android"; }
    void Initialize(const std::string& gameId, bool testMode,
                    IUnityAdsInitializationListener& listener) override;
    void Load(const std::string& adUnit, IUnityAdsLoadListener& listener) override;
    void Show(const std::string& adUnit, IUnityAdsShowListener& listener) override;
    void BannerSetPosition(UnityAdsBannerPosition position) override { position_ = position; }
    void BannerShow(const std::string& adUnit, IUnityAdsLoadListener& listener) override;
    void BannerHide() override;

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    UnityAdsBannerPosition bannerPosition() const { return position_; }

  private:
    std::shared_ptr<SandboxHost> host_;
    std::string gameId_;
    bool testMode_ = false;
    UnityAdsBannerPosition position_ = UnityAdsBannerPosition::BOTTOM_CENTER;
    std::map<std::string, std::uint64_t> loaded_;  // unit -> the loaded ad waiting for a show
    int bannerShows_ = 0;  // a hide since a show keeps that show's answer off the screen
    int bannerHidden_ = 0;
};

}  // namespace services
