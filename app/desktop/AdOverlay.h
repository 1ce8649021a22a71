#pragma once
// The sandbox ads on the desktop: full-screen ads (interstitial, rewarded, app open) as an
// overlay the player closes, banners as a strip at the bottom, each labelled "Test ad" with its
// network and format. The overlay counts down the ad's planned length; closing before the end
// counts as skipped (a rewarded ad then pays nothing), closing after it as completed.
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

namespace desktop {

class AdOverlay : public services::AdPresenter {
  public:
    AdOverlay(engine::World& world, std::shared_ptr<const art::Artwork> artwork);
    ~AdOverlay() override;

    void ShowFullScreen(const services::FullScreenAd& ad,
                        std::function<void(services::AdEnd)> ended) override;
    bool FullScreenShowing() const override { return current_.has_value(); }
    void ShowBanner(char network, const std::string& adUnit) override;
    void HideBanner(char network) override;
    bool BannerShown(char network) const override { return banners_.contains(network); }
    nlohmann::json State() const override;

    // The frame loop's side: the countdown on the close button.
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
    engine::GameObject& Root();
    void Present();
    void LayOutBanners();
    double Now() const;

    engine::World& world_;
    std::shared_ptr<const art::Artwork> artwork_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> screen_;
    engine::Ref<engine::Text> caption_, closeLabel_;
    std::optional<Showing> current_;
    std::vector<Showing> waiting_;
    std::map<char, std::string> banners_;
    std::map<char, engine::Ref<engine::GameObject>> strips_;
    std::shared_ptr<AdOverlay*> self_;  // the components reach the overlay through this
};

}  // namespace desktop
