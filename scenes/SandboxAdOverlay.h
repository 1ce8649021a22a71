#pragma once
// The sandbox networks' ads as a player sees them, on any back end that paints the draw list
// (the desktop window, the web page): full-screen ads (interstitial, rewarded, app open) as an
// overlay the player closes, banners as a strip at the bottom, each labelled "Test ad" with its
// network and format. The overlay counts down the ad's planned length; closing before the end
// counts as skipped (a rewarded ad then pays nothing), closing after it as completed.
//
// It is made of engine objects on a canvas over everything, so a back end feeds it nothing of
// its own: the press on the close button comes through the engine's one input path, and the
// countdown reads and runs on the platform's clock (the app is paused behind the ad).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "services/AdPresenter.h"

namespace art {
class Artwork;
}
namespace engine {
class Button;
class Text;
class World;
}  // namespace engine

// Made with std::make_shared: its objects reach it through weak_from_this().
class SandboxAdOverlay : public services::AdPresenter,
                         public std::enable_shared_from_this<SandboxAdOverlay> {
  public:
    SandboxAdOverlay(engine::World& world, std::shared_ptr<const art::Artwork> artwork);
    ~SandboxAdOverlay() override;

    void ShowFullScreen(const services::FullScreenAd& ad,
                        std::function<void(services::AdEnd)> ended) override;
    bool FullScreenShowing() const override { return current_.has_value(); }
    void ShowBanner(char network, const std::string& adUnit) override;
    void HideBanner(char network) override;
    bool BannerShown(char network) const override { return banners_.contains(network); }
    nlohmann::json State() const override;

    // The countdown on the close button (the canvases fit themselves to the screen).
    void Tick();
    // What the close button does.
    void Close();

    static std::string NetworkName(char network);

  private:
    struct Showing {
        services::FullScreenAd ad;
        std::function<void(services::AdEnd)> ended;
        double shownAt = 0;  // real seconds: the viewer's time, whatever the game's scale
    };
    void MakeCanvases();
    // Places both canvases over the screen now, for what is built on them next.
    void FitCanvases();
    void Present();
    void LayOutBanners();
    double Now() const;
    void TickOnPlatformTime(std::uint64_t presentation);

    engine::World& world_;
    std::shared_ptr<const art::Artwork> artwork_;
    engine::Ref<engine::GameObject> bannerCanvas_, screenCanvas_;
    engine::Ref<engine::GameObject> screen_;
    engine::Ref<engine::Text> closeLabel_;
    std::optional<Showing> current_;
    std::uint64_t presented_ = 0;  // full-screen ads presented so far
    std::vector<Showing> waiting_;
    std::map<char, std::string> banners_;
    std::map<char, engine::Ref<engine::GameObject>> strips_;
};
