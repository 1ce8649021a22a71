/*
 * Shows full-screen ads one at a time and banners as a stack of strips, all under one canvas that
 * survives scene changes. ShowFullScreen() queues an ad, Present() builds the screen for the first
 * in line, a ticker component calls Tick() to refresh the countdown, and Close() reports the
 * result and presents the next. Banners are kept apart in a map by network, from which the strips
 * are rebuilt after each change. Time is unscaled, so the countdown does not depend on the game's
 * time scale.
 */
#include "app/desktop/AdOverlay.h"

#include <cmath>

#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/art/Artwork.h"
#include "services/AdNetworks.h"

namespace desktop {

namespace {

// Over every scene's canvas and the persistent panels.
constexpr int kSortingOrder = 100;
const engine::Color kInk{0.98f, 0.98f, 0.98f, 1};

// Steps the overlay's countdown each frame.
class AdOverlayTicker : public engine::Component {
  public:
    // Weak, because the component belongs to the world and may outlive the overlay; once the
    // overlay is gone, lock() fails and Update() does nothing.
    std::weak_ptr<AdOverlay*> overlay;
    void Update() override {
        if (auto o = overlay.lock()) (*o)->Tick();
    }
};

engine::GameObject& Box(engine::World& world, engine::GameObject& parent, std::string name,
                        engine::Vec3 at, engine::Vec2 size) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent.transform());
    o.transform().localPosition = at;
    o.transform().SetSize(size);
    return o;
}

engine::Text& Caption(engine::World& world, engine::GameObject& parent, std::string name,
                      std::string text, engine::Vec3 at, engine::Vec2 size, int fontSize,
                      bool bold) {
    auto& t = Box(world, parent, std::move(name), at, size).AddComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = kInk;
    return t;
}

// A new AdFormat needs a case here, or its caption loses the format name.
std::string FormatName(services::AdFormat f) {
    switch (f) {
        case services::AdFormat::Interstitial:
            return "interstitial";
        case services::AdFormat::Rewarded:
            return "rewarded video";
        case services::AdFormat::AppOpen:
            return "app open";
        case services::AdFormat::Banner:
            return "banner";
        case services::AdFormat::Native:
            return "native";
    }
    return "";
}

}  // namespace

// A letter that FindAdNetwork does not know is shown as it is.
std::string AdOverlay::NetworkName(char network) {
    const services::AdNetwork* n = services::FindAdNetwork(network);
    return n ? std::string(n->name) : std::string(1, network);
}

AdOverlay::AdOverlay(engine::World& world, std::shared_ptr<const art::Artwork> artwork)
    : world_(world), artwork_(std::move(artwork)), self_(std::make_shared<AdOverlay*>(this)) {}

// Destroys no scene objects. Releasing self_, the one lasting strong pointer, is what turns the
// ticker and the close button into no-ops.
AdOverlay::~AdOverlay() = default;

double AdOverlay::Now() const {
    return world_.time().unscaledTime;
}

// Made on first use and kept for later ads and banners; if the reference has gone empty, a new
// canvas is built.
engine::GameObject& AdOverlay::Root() {
    if (root_) return *root_;
    engine::GameObject& root = world_.CreateObject("Ad_Overlay");
    root.AddComponent<engine::ScreenFitCanvas>().sortingOrder = kSortingOrder;
    root.AddComponent<AdOverlayTicker>().overlay = self_;
    world_.DontDestroyOnLoad(root);
    root_ = root.ref();
    return root;
}

void AdOverlay::ShowFullScreen(const services::FullScreenAd& ad,
                               std::function<void(services::AdEnd)> ended) {
    waiting_.push_back({ad, std::move(ended), 0});
    if (!current_) Present();
}

void AdOverlay::Present() {
    // Both ShowFullScreen() and Close() call this, so it must do nothing while an ad is up or the
    // queue is empty.
    if (current_ || waiting_.empty()) return;
    current_ = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    // The clock starts when the ad appears, not when it was queued: one that waited 10 s still
    // runs for its full closeAfter.
    current_->shownAt = Now();
    const services::FullScreenAd& ad = current_->ad;

    engine::GameObject& root = Root();
    if (screen_) world_.Destroy(*screen_);
    engine::GameObject& screen = world_.CreateObject("Ad_FullScreen", &root.transform());
    screen.transform().Stretch();
    // The picture covers the game and keeps presses from it.
    auto& backdrop = screen.AddComponent<engine::Image>();
    backdrop.color = {0.08f, 0.09f, 0.12f, 1};
    if (artwork_) {
        backdrop.sprite = artwork_->AdScreen(ad.network, {1920, 1080});
        // The dark fill stays when there is no artwork or no sprite; with a sprite the colour
        // becomes white.
        if (backdrop.sprite) backdrop.color = {1, 1, 1, 1};
    }
    Caption(world_, screen, "Ad_Title", "Test ad", {0, 160, 0}, {1400, 160}, 110, true);
    caption_ =
        Caption(world_, screen, "Ad_Network", NetworkName(ad.network) + " " + FormatName(ad.format),
                {0, 20, 0}, {1400, 90}, 56, false)
            .refAs<engine::Text>();
    Caption(world_, screen, "Ad_Unit", ad.adUnit, {0, -60, 0}, {1600, 60}, 30, false);

    engine::GameObject& close = Box(world_, screen, "Ad_Close", {0, -260, 0}, {520, 120});
    auto& face = close.AddComponent<engine::Image>();
    face.color = {0.16f, 0.18f, 0.24f, 0.92f};
    if (artwork_)
        if (auto sprite = artwork_->Button(art::Tone::Secondary, {520, 120})) {
            face.sprite = sprite;
            face.color = {1, 1, 1, 1};
        }
    std::weak_ptr<AdOverlay*> self = self_;
    close.AddComponent<engine::Button>().AddListener([self] {
        if (auto o = self.lock()) (*o)->Close();
    });
    closeLabel_ =
        Caption(world_, close, "Label", "", {0, 0, 0}, {520, 120}, 44, true).refAs<engine::Text>();
    screen_ = screen.ref();
    // Fills the empty label at once rather than on the next update. It has to come after
    // closeLabel_ is set, since Tick() returns early without it.
    Tick();
}

void AdOverlay::Tick() {
    if (!current_ || !closeLabel_) return;
    const double left = current_->ad.closeAfter - (Now() - current_->shownAt);
    const bool rewarded = current_->ad.format == services::AdFormat::Rewarded;
    std::string label;
    if (left > 0) {
        // Rounded up, so the count never shows 0 while time remains: with closeAfter 5 and 1.2 s
        // gone, 3.8 is left and the label reads "Close (4)".
        const int seconds = static_cast<int>(std::ceil(left));
        label = rewarded ? "Reward in " + std::to_string(seconds) + " s"
                         : "Close (" + std::to_string(seconds) + ")";
    } else {
        label = rewarded ? "Collect reward" : "Close";
    }
    if (closeLabel_->text != label) closeLabel_->text = label;
}

void AdOverlay::Close() {
    if (!current_) return;
    Showing done = std::move(*current_);
    // The state is cleared before the callback runs, so a callback that asks for another ad finds
    // the overlay free.
    current_.reset();
    // The small margin keeps rounding from turning a close right at the end into a skip. With
    // closeAfter 5, closing at 3 s is Skipped and at 5 s Completed.
    const bool watched = Now() - done.shownAt + 1e-9 >= done.ad.closeAfter;
    if (screen_) world_.Destroy(*screen_);
    screen_ = {};
    closeLabel_ = {};
    caption_ = {};
    if (done.ended) done.ended(watched ? services::AdEnd::Completed : services::AdEnd::Skipped);
    // If the callback has already brought up the next ad, this returns without effect. Either way
    // the front of the queue goes first, so ads keep the order in which they were asked for.
    Present();
}

void AdOverlay::ShowBanner(char network, const std::string& adUnit) {
    // A second call for the same network replaces its ad unit, so a network has at most one strip.
    banners_[network] = adUnit;
    LayOutBanners();
}

void AdOverlay::HideBanner(char network) {
    banners_.erase(network);
    LayOutBanners();
}

// Rebuilds all strips instead of moving them, so hiding a lower banner closes the gap. The map's
// order puts the smallest network letter at the bottom.
void AdOverlay::LayOutBanners() {
    for (auto& [network, strip] : strips_)
        if (strip) world_.Destroy(*strip);
    strips_.clear();
    engine::GameObject& root = Root();
    float y = 25;  // 320 x 50 strips, stacked up from the bottom edge
    for (const auto& [network, unit] : banners_) {
        engine::GameObject& strip = world_.CreateObject("Ad_Banner", &root.transform());
        strip.transform().anchorMin = {0.5f, 0};
        strip.transform().anchorMax = {0.5f, 0};
        strip.transform().localPosition = {0, y, 0};
        strip.transform().SetSize({320, 50});
        auto& face = strip.AddComponent<engine::Image>();
        face.color = {0.12f, 0.13f, 0.18f, 0.95f};
        face.raycastTarget = true;  // a press on the strip does not reach the game beneath
        if (artwork_)
            if (auto sprite = artwork_->AdFrame({320, 50})) {
                face.sprite = sprite;
                face.color = {1, 1, 1, 1};
            }
        Caption(world_, strip, "Label", "Test ad - " + NetworkName(network) + " banner", {0, 0, 0},
                {320, 50}, 20, true);
        strips_[network] = strip.ref();
        // A strip is 50 high, so a step of 54 leaves 4 units between neighbours: y runs 25, 79,
        // 133.
        y += 54;
    }
}

nlohmann::json AdOverlay::State() const {
    nlohmann::json s;
    s["fullScreen"] = nullptr;
    if (current_)
        s["fullScreen"] = {
            {"network", std::string(1, current_->ad.network)},
            {"format", services::ToString(current_->ad.format)},
            {"secondsLeft", std::max(0.0, current_->ad.closeAfter - (Now() - current_->shownAt))}};
    // Counts only queued ads, not the one on screen.
    s["waiting"] = waiting_.size();
    nlohmann::json banners = nlohmann::json::array();
    for (const auto& [network, unit] : banners_) banners.push_back(std::string(1, network));
    s["banners"] = banners;
    return s;
}

}  // namespace desktop
