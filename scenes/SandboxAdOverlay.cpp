#include "scenes/SandboxAdOverlay.h"

#include <cmath>

#include "engine/Scheduler.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Widgets.h"
#include "scenes/art/Artwork.h"
#include "services/AdNetworks.h"

namespace {

// Over every scene's canvas and the persistent panels.
constexpr int kSortingOrder = 100;
const engine::Color kInk{0.98f, 0.98f, 0.98f, 1};

// How often the countdown is looked at while a full-screen ad shows. The app is paused behind
// the ad, so this runs on the platform's clock, not in the frame's update.
constexpr double kTickSeconds = 0.25;

// Counts the close button down while the game runs (on the platform's time while it is held).
class AdOverlayTicker : public engine::Component {
  public:
    std::weak_ptr<SandboxAdOverlay> overlay;
    void Update() override {
        if (auto o = overlay.lock()) o->Tick();
    }
};

constexpr engine::Vec2 kCardSize{1240, 620};
constexpr engine::Vec2 kBannerSize{320, 50};

using widgets::Child;

engine::Text& Caption(engine::World& world, engine::GameObject& parent, std::string name,
                      std::string text, engine::Vec3 at, engine::Vec2 size, int fontSize,
                      bool bold) {
    auto& t = Child(world, parent, std::move(name), at, size).AddComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = kInk;
    return t;
}

// Full-screen ads: the reference always fits whole (a screen narrower than it follows its width,
// a wider one its height); a portrait screen gets a narrower one, so the card fills its width as
// an ad on a phone does.
void FitFullScreenAds(engine::ScreenFitCanvas& canvas, engine::Vec2 screen) {
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    const engine::Vec2 reference = h > w ? engine::Vec2{1400, 1080} : engine::Vec2{1920, 1080};
    canvas.referenceResolution = reference;
    canvas.matchWidthOrHeight = w * reference.y >= h * reference.x ? 1.0f : 0.0f;
}

// Banners keep a phone's banner size: 320 x 50 units of a density that gives the screen's short
// side 400 of them (never below one pixel each).
void FitBanners(engine::ScreenFitCanvas& canvas, engine::Vec2 screen) {
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    const float density = std::max(1.0f, std::min(w, h) / 400.0f);
    canvas.referenceResolution = {w / density, h / density};
    canvas.matchWidthOrHeight = 0.0f;
}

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

std::string SandboxAdOverlay::NetworkName(char network) {
    const services::AdNetwork* n = services::FindAdNetwork(network);
    return n ? std::string(n->name) : std::string(1, network);
}

SandboxAdOverlay::SandboxAdOverlay(engine::World& world,
                                   std::shared_ptr<const art::Artwork> artwork)
    : world_(world), artwork_(std::move(artwork)) {}

SandboxAdOverlay::~SandboxAdOverlay() = default;

double SandboxAdOverlay::Now() const {
    // The clock its ticks run on: an ad counts down neither in the background nor ends there.
    return world_.time().foregroundTime;
}

void SandboxAdOverlay::MakeCanvases() {
    if (screenCanvas_ && bannerCanvas_) return;
    // Banners on a canvas of their own under the full-screen ads', so an ad covers every banner
    // whenever each came.
    auto canvas = [&](const char* name, int order, auto fit) -> engine::GameObject& {
        engine::GameObject& root = world_.CreateObject(name);
        auto& fitted = root.AddComponent<engine::ScreenFitCanvas>();
        fitted.sortingOrder = order;
        fitted.fitToScreen = fit;
        world_.DontDestroyOnLoad(root);
        return root;
    };
    bannerCanvas_ = canvas("Ad_Banners", kSortingOrder, FitBanners).ref();
    engine::GameObject& screens = canvas("Ad_Overlay", kSortingOrder + 1, FitFullScreenAds);
    screens.AddComponent<AdOverlayTicker>().overlay = weak_from_this();
    screenCanvas_ = screens.ref();
    FitCanvases();
}

void SandboxAdOverlay::FitCanvases() {
    for (engine::GameObject* root : {screenCanvas_.get(), bannerCanvas_.get()})
        if (auto* canvas = root ? root->GetComponent<engine::ScreenFitCanvas>() : nullptr)
            canvas->Apply();
}

void SandboxAdOverlay::ShowFullScreen(const services::FullScreenAd& ad,
                                      std::function<void(services::AdEnd)> ended) {
    waiting_.push_back({ad, std::move(ended), 0});
    if (!current_) Present();
}

void SandboxAdOverlay::Present() {
    if (current_ || waiting_.empty()) return;
    current_ = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    current_->shownAt = Now();
    const services::FullScreenAd& ad = current_->ad;

    MakeCanvases();
    FitCanvases();
    if (screen_) world_.Destroy(*screen_);
    engine::GameObject& screen = world_.CreateObject("Ad_FullScreen", &screenCanvas_->transform());
    screen.transform().Stretch();
    // The picture covers the game and keeps presses from it; drawn at the canvas's own shape.
    auto& backdrop = screen.AddComponent<engine::Image>();
    backdrop.color = {0.08f, 0.09f, 0.12f, 1};
    if (artwork_) {
        backdrop.sprite = artwork_->AdScreen(ad.network, screenCanvas_->transform().size());
        if (backdrop.sprite) backdrop.color = {1, 1, 1, 1};
    }
    // The card holds the texts with room to spare on every network and format; the play mark
    // sits over the title, clear of it.
    engine::GameObject& card = Child(world_, screen, "Ad_Card", {0, 60, 0}, kCardSize);
    auto& cardFace = card.AddComponent<engine::Image>();
    cardFace.color = {0, 0, 0, 0.22f};
    cardFace.raycastTarget = false;
    if (artwork_)
        if (auto sprite = artwork_->Panel(kCardSize)) {
            cardFace.sprite = sprite;
            cardFace.color = {1, 1, 1, 1};
        }
    if (artwork_)
        if (auto sprite = artwork_->IconOf(art::Icon::Play)) {
            auto& mark = Child(world_, card, "Ad_Mark", {0, 215, 0}, {110, 110})
                             .AddComponent<engine::Image>();
            mark.sprite = sprite;
            mark.color = {1, 1, 1, 0.75f};
            mark.raycastTarget = false;
        }
    Caption(world_, card, "Ad_Title", "Test ad", {0, 75, 0}, {1160, 150}, 110, true);
    Caption(world_, card, "Ad_Network", NetworkName(ad.network) + " " + FormatName(ad.format),
            {0, -55, 0}, {1160, 90}, 56, false);
    Caption(world_, card, "Ad_Unit", ad.adUnit, {0, -150, 0}, {1160, 60}, 30, false);

    engine::GameObject& close = Child(world_, screen, "Ad_Close", {0, -350, 0}, {520, 120});
    auto& face = close.AddComponent<engine::Image>();
    face.color = {0.16f, 0.18f, 0.24f, 0.92f};
    if (artwork_)
        if (auto sprite = artwork_->Button(art::Tone::Secondary, {520, 120})) {
            face.sprite = sprite;
            face.color = {1, 1, 1, 1};
        }
    close.AddComponent<engine::Button>().AddListener([self = weak_from_this()] {
        if (auto o = self.lock()) o->Close();
    });
    closeLabel_ =
        Caption(world_, close, "Label", "", {0, 0, 0}, {520, 120}, 44, true).refAs<engine::Text>();
    screen_ = screen.ref();
    Tick();
    TickOnPlatformTime(++presented_);
}

void SandboxAdOverlay::TickOnPlatformTime(std::uint64_t presentation) {
    world_.scheduler().Post(
        kTickSeconds, weak_from_this(),
        [this, presentation] {
            if (!current_ || presentation != presented_) return;
            Tick();
            TickOnPlatformTime(presentation);
        },
        engine::TimeBase::Platform);
}

void SandboxAdOverlay::Tick() {
    if (!current_ || !closeLabel_) return;
    const double left = current_->ad.closeAfter - (Now() - current_->shownAt);
    const bool rewarded = current_->ad.format == services::AdFormat::Rewarded;
    std::string label;
    if (left > 0) {
        const int seconds = static_cast<int>(std::ceil(left));
        label = rewarded ? "Reward in " + std::to_string(seconds) + " s"
                         : "Close (" + std::to_string(seconds) + ")";
    } else {
        label = rewarded ? "Collect reward" : "Close";
    }
    if (closeLabel_->text != label) closeLabel_->text = label;
}

void SandboxAdOverlay::Close() {
    if (!current_) return;
    Showing done = std::move(*current_);
    current_.reset();
    const bool watched = Now() - done.shownAt + 1e-9 >= done.ad.closeAfter;
    if (screen_) world_.Destroy(*screen_);
    screen_ = {};
    closeLabel_ = {};
    if (done.ended) done.ended(watched ? services::AdEnd::Completed : services::AdEnd::Skipped);
    Present();
}

void SandboxAdOverlay::ShowBanner(char network, const std::string& adUnit) {
    banners_[network] = adUnit;
    LayOutBanners();
}

void SandboxAdOverlay::HideBanner(char network) {
    banners_.erase(network);
    LayOutBanners();
}

void SandboxAdOverlay::LayOutBanners() {
    for (auto& [network, strip] : strips_)
        if (strip) world_.Destroy(*strip);
    strips_.clear();
    MakeCanvases();
    FitCanvases();
    float y = 25;  // 320 x 50 strips, stacked up from the bottom edge
    for (const auto& [network, unit] : banners_) {
        engine::GameObject& strip = world_.CreateObject("Ad_Banner", &bannerCanvas_->transform());
        strip.transform().anchorMin = {0.5f, 0};
        strip.transform().anchorMax = {0.5f, 0};
        strip.transform().localPosition = {0, y, 0};
        strip.transform().SetSize(kBannerSize);
        auto& face = strip.AddComponent<engine::Image>();
        face.color = {0.12f, 0.13f, 0.18f, 0.95f};
        face.raycastTarget = true;  // a press on the strip does not reach the game beneath
        if (artwork_)
            if (auto sprite = artwork_->AdFrame(kBannerSize)) {
                face.sprite = sprite;
                face.color = {1, 1, 1, 1};
            }
        // Two short lines inside the striped edge, at every screen size: the canvas scales
        // the strip and its texts alike.
        Caption(world_, strip, "Label", "Test ad", {0, 10, 0}, {280, 22}, 17, true);
        Caption(world_, strip, "Network", NetworkName(network) + " banner", {0, -10, 0}, {280, 20},
                14, false);
        strips_[network] = strip.ref();
        y += kBannerSize.y + 4;
    }
}

nlohmann::json SandboxAdOverlay::State() const {
    nlohmann::json s;
    s["fullScreen"] = nullptr;
    if (current_)
        s["fullScreen"] = {
            {"network", std::string(1, current_->ad.network)},
            {"format", services::ToString(current_->ad.format)},
            {"secondsLeft", std::max(0.0, current_->ad.closeAfter - (Now() - current_->shownAt))}};
    s["waiting"] = waiting_.size();
    nlohmann::json banners = nlohmann::json::array();
    for (const auto& [network, unit] : banners_) banners.push_back(std::string(1, network));
    s["banners"] = banners;
    return s;
}
