#pragma once
// How the sandbox ad networks put their ads in front of the player. The sandbox SDKs decide
// what loads, when, and whether a show fails; a presenter only puts on screen what they hand
// it and says how each full-screen ad ended.
//
//   ShowFullScreen(ad, ended)  an interstitial, rewarded or app-open ad over everything. The
//                              presenter calls `ended` exactly once, on the frame loop and never
//                              inside ShowFullScreen: Completed when the viewer stayed to the end
//                              (for a rewarded ad, that earns the reward), Skipped when they
//                              closed it earlier.
//   ShowBanner / HideBanner    a 320 x 50 strip at the bottom of the screen, one per network;
//                              showing a network's banner again replaces its strip.
//   State                      what is on screen now and what was shown in this run.
//
// The headless presenter below ends each ad by itself after the profile's `closeAfter`, as the
// profile's `viewer` says. A desktop presenter draws the ad ("Test ad", network and format) and
// lets the player close it; it may use `closeAfter` as the time before the ad counts as watched.
// The loader overlay and the native ad panel are the game's own objects and need no presenter.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Scheduler;
struct Clock;
}  // namespace engine

namespace services {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen, Native };
// "banner", "interstitial", "rewarded", "appOpen", "native": the profile's names.
const char* ToString(AdFormat format);
std::optional<AdFormat> AdFormatFromString(std::string_view name);

enum class AdEnd { Completed, Skipped };
const char* ToString(AdEnd end);  // "completed", "skipped"

struct FullScreenAd {
    std::uint64_t id = 0;  // one loaded ad; never shown twice
    char network = 0;      // 'G', 'U' or 'I'
    AdFormat format = AdFormat::Interstitial;
    std::string adUnit;
    double closeAfter = 3.0;      // seconds the viewer is planned to stay
    bool viewerCompletes = true;  // whether they are planned to stay to the end
};

class AdPresenter {
  public:
    virtual ~AdPresenter() = default;
    virtual void ShowFullScreen(const FullScreenAd& ad, std::function<void(AdEnd)> ended) = 0;
    virtual bool FullScreenShowing() const = 0;
    virtual void ShowBanner(char network, const std::string& adUnit) = 0;
    virtual void HideBanner(char network) = 0;
    virtual bool BannerShown(char network) const = 0;
    virtual nlohmann::json State() const = 0;
};

// Ends every full-screen ad by itself and remembers everything it showed.
class HeadlessAdPresenter : public AdPresenter {
  public:
    HeadlessAdPresenter(engine::Scheduler& due, const engine::Clock& clock);

    void ShowFullScreen(const FullScreenAd& ad, std::function<void(AdEnd)> ended) override;
    bool FullScreenShowing() const override { return !onScreen_.empty(); }
    void ShowBanner(char network, const std::string& adUnit) override;
    void HideBanner(char network) override;
    bool BannerShown(char network) const override { return banners_.contains(network); }
    nlohmann::json State() const override;

    struct Shown {
        FullScreenAd ad;
        double shownAt = 0;  // platform seconds
        std::optional<AdEnd> end;
    };
    // The full-screen ads of the run in showing order: the latest kMaxHistory once more were
    // shown (those on screen always), so a long run does not keep every one.
    static constexpr std::size_t kMaxHistory = 1000;
    const std::deque<Shown>& shown() const { return shown_; }
    // Banners shown in this run, by network.
    const std::map<char, int>& bannersShown() const { return bannerCounts_; }

  private:
    engine::Scheduler& due_;
    const engine::Clock& clock_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    Shown& At(std::uint64_t index) { return shown_[index - dropped_]; }
    const Shown& At(std::uint64_t index) const { return shown_[index - dropped_]; }

    std::deque<Shown> shown_;
    std::uint64_t dropped_ = 0;            // shown before the oldest kept
    std::vector<std::uint64_t> onScreen_;  // indices in showing order, counted from the first
    std::map<std::pair<char, AdFormat>, int> shownCounts_;
    std::map<char, std::string> banners_;
    std::map<char, int> bannerCounts_;
};

}  // namespace services
