/*
 * Acts as the AdMob SDK and its consent library on top of a sandbox host, which decides the
 * outcome and timing of requests and owns the presenter. Requests pass the host a liveness token
 * along with a callback, and a filled load leads to a shown banner, a full-screen ad or a native
 * ad. Consent is a small state machine: Update may raise the status to Required, and only then
 * does the form step have anything to ask. So Update has to finish before
 * LoadAndShowConsentFormIfRequired is called.
 */
#include "services/AdmobSdk.h"

#include <algorithm>
#include <cmath>

#include "engine/Scheduler.h"
#include "services/AdNetworks.h"

namespace services {

namespace {

constexpr char kG = services::kAdMob.letter;

// The sandbox native ad's icon: a rounded square in the network's tint with a white play mark,
// smoothed at its edges (4 x 4 samples a pixel).
std::vector<std::uint32_t> IconPixels(int side, std::uint32_t tint) {
    const double s = side, radius = s * 0.2;
    // Measures how far the point lies outside the square inset by the radius. Along a straight
    // edge one of dx and dy is 0, so only the corners are cut. With side 128 the radius is 25.6:
    // (0.125, 64) is inside, while (0.125, 0.125) is about 36 away and outside.
    auto inSquare = [&](double x, double y) {
        const double dx = std::max({radius - x, x - (s - radius), 0.0});
        const double dy = std::max({radius - y, y - (s - radius), 0.0});
        return dx * dx + dy * dy <= radius * radius;
    };
    // A triangle pointing right, centred a little right of the middle.
    const double left = s * 0.38, right = s * 0.70, top = s * 0.30, bottom = s * 0.70;
    auto inMark = [&](double x, double y) {
        if (x < left || x > right) return false;
        // Half the mark's height at this x, shrinking evenly to the tip: with side 128 it is 25.6
        // at the left edge, 12.8 halfway and 0 at the right.
        const double half = (bottom - top) * 0.5 * (right - x) / (right - left);
        return std::abs(y - s * 0.5) <= half;
    };
    std::vector<std::uint32_t> out(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int square = 0, mark = 0;
            for (int i = 0; i < 16; ++i) {
                // Sample centres lie at 0.125, 0.375, 0.625 and 0.875 of the pixel; i % 4 picks
                // the column and i / 4 the row.
                const double px = x + (i % 4 + 0.5) / 4, py = y + (i / 4 + 0.5) / 4;
                // Samples outside the square don't count for the mark either, so mark never
                // exceeds square and the white share stays within 0..1.
                if (!inSquare(px, py)) continue;
                ++square;
                mark += inMark(px, py);
            }
            // Leaves the pixel clear and keeps the division by square below from being by zero.
            if (square == 0) continue;
            // Over the tint, the mark's share of white.
            auto channel = [&](int shift) {
                const double c = (tint >> shift) & 0xff;
                // Divided by the covered samples, not by 16, because coverage belongs in alpha
                // alone. A red of 47 with half its covered samples in the mark becomes 47 + 208 *
                // 0.5 = 151.
                const double w = double(mark) / square;
                return static_cast<std::uint32_t>(std::lround(c + (255 - c) * w));
            };
            // 8 covered samples of 16 give 127.5, rounded to 128.
            const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * square / 16));
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                static_cast<std::size_t>(x)] =
                (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    return out;
}

// Made with std::make_shared: while on the screen it holds itself, as the SDK holds a shown ad,
// so its end is told even if the app has let go of it meanwhile. Its end waits on the host's
// presenter, so it holds the host only weakly: a session ending under the ad frees them all.
class SandboxFullScreenAd : public AdmobFullScreenAd,
                            public std::enable_shared_from_this<SandboxFullScreenAd> {
  public:
    // Takes its id from the host while being made, so the host must not be null here, even though
    // it is held weakly afterwards.
    SandboxFullScreenAd(const std::shared_ptr<SandboxHost>& host, AdFormat format,
                        std::string adUnit)
        : host_(host), format_(format), adUnit_(std::move(adUnit)), id_(host->NextAdId()) {}

    bool CanShowAd() const override { return !used_; }

    void Show(std::function<void()> onReward) override {
        const std::shared_ptr<SandboxHost> host = host_.lock();
        if (used_ || !host) return;
        // Set before the host is called, so a handler that calls Show again gets nothing. An ad is
        // good for one showing, even if that showing fails.
        used_ = true;
        // A weak copy of the current token, by which the end callback can tell whether Destroy has
        // run since.
        std::weak_ptr<const bool> alive = alive_;
        host->Show(
            kG, format_, adUnit_, id_, alive_,
            // Each handler is copied before it runs: it may let go of this ad.
            [self = shared_from_this()](bool opened) {
                if (opened) {
                    if (auto handler = self->OnAdFullScreenContentOpened) handler();
                } else if (auto handler = self->OnAdFullScreenContentFailed) {
                    handler("The ad could not be shown.");
                }
            },
            [self = shared_from_this(), alive, onReward = std::move(onReward)](AdEnd end) {
                // The reward comes before the closed handler and before the token check, so an ad
                // watched to the end still pays after Destroy; only the closed handler falls
                // silent.
                if (end == AdEnd::Completed && onReward) onReward();
                if (alive.expired()) return;
                if (auto handler = self->OnAdFullScreenContentClosed) handler();
            });
    }

    void Destroy() override {
        used_ = true;
        // A fresh token replaces the old one instead of leaving it null; letting go of the old one
        // is what marks a showing in progress as abandoned.
        alive_ = std::make_shared<const bool>(true);
    }

  private:
    std::weak_ptr<SandboxHost> host_;
    AdFormat format_;
    std::string adUnit_;
    std::uint64_t id_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    bool used_ = false;
};

class SandboxBannerView : public AdmobBannerView {
  public:
    // Holds the host strongly, unlike the full-screen ad, because the destructor still needs the
    // presenter to take the strip down.
    SandboxBannerView(std::shared_ptr<SandboxHost> host, std::string adUnit)
        : host_(std::move(host)), adUnit_(std::move(adUnit)) {}
    // Harmless after an explicit Destroy, which does its work just once.
    ~SandboxBannerView() override { Destroy(); }

    void LoadAd() override {
        // The callback captures a bare this, so it must not run once the view is gone; the token
        // passed with it, dropped in Destroy, ties the two together.
        host_->Load(kG, AdFormat::Banner, alive_, [this](bool filled) {
            if (filled) {
                // Set before the handler runs, so a handler calling Show or ResponseInfo already
                // finds the banner loaded.
                loaded_ = true;
                // A view hidden while loading stays hidden; a later Show puts the strip up.
                if (!hidden_) host_->presenter().ShowBanner(kG, adUnit_);
                // The handler is copied and runs last, since it may destroy this view; nothing
                // here touches a member after it.
                if (auto handler = OnBannerAdLoaded) handler();
            } else if (auto handler = OnBannerAdLoadFailed) {
                handler("No fill.");
            }
        });
    }
    // Before the load is filled this just clears the hidden flag, and LoadAd's callback then shows
    // the strip.
    void Show() override {
        hidden_ = false;
        if (loaded_) host_->presenter().ShowBanner(kG, adUnit_);
    }
    void Hide() override {
        hidden_ = true;
        host_->presenter().HideBanner(kG);
    }
    void Destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        alive_.reset();  // its pending answers go with it
        // The presenter keeps strips by network, not by view, so destroy an old view before a
        // newer one shows its banner.
        host_->presenter().HideBanner(kG);
    }
    std::string ResponseInfo() const override { return loaded_ ? "sandbox banner " + adUnit_ : ""; }

  private:
    std::shared_ptr<SandboxHost> host_;
    std::string adUnit_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

}  // namespace

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Obtained:
            return "Obtained";
        case ConsentStatus::Unknown:
            // Unknown shares the final return with any value outside the enum.
            break;
    }
    return "Unknown";
}

void SandboxAdmobSdk::Initialize(std::function<void(std::optional<AdmobInitStatus>)> done) {
    // Counts attempts, including those the host goes on to fail.
    ++initializeCalls_;
    host_->Init(kG, alive_, [done = std::move(done)](bool ok) {
        if (!ok) {
            // An empty status is how the app learns that initialization failed.
            done(std::nullopt);
            return;
        }
        done(AdmobInitStatus{{"GADMobileAds", "Ready"}});
    });
}

std::unique_ptr<AdmobBannerView> SandboxAdmobSdk::CreateBannerView(const std::string& adUnit) {
    return std::make_unique<SandboxBannerView>(host_, adUnit);
}

void SandboxAdmobSdk::LoadFullScreen(AdFormat format, const std::string& adUnit,
                                     FullScreenLoaded done) {
    // The callback holds the host strongly until the load is answered, as the new ad needs it for
    // its id. Done gets either an ad or an error text, never both.
    host_->Load(kG, format, alive_,
                [host = host_, format, adUnit, done = std::move(done)](bool filled) {
                    if (!filled) {
                        done(nullptr, std::string("No fill."));
                        return;
                    }
                    done(std::make_shared<SandboxFullScreenAd>(host, format, adUnit), std::nullopt);
                });
}

void SandboxAdmobSdk::LoadInterstitial(const std::string& adUnit, FullScreenLoaded done) {
    LoadFullScreen(AdFormat::Interstitial, adUnit, std::move(done));
}
void SandboxAdmobSdk::LoadRewarded(const std::string& adUnit, FullScreenLoaded done) {
    LoadFullScreen(AdFormat::Rewarded, adUnit, std::move(done));
}
void SandboxAdmobSdk::LoadAppOpen(const std::string& adUnit, FullScreenLoaded done) {
    LoadFullScreen(AdFormat::AppOpen, adUnit, std::move(done));
}

void SandboxAdmobSdk::LoadNative(const std::string& adUnit, AdmobNativeHandlers handlers) {
    host_->Load(kG, AdFormat::Native, alive_,
                [host = host_, adUnit, handlers = std::move(handlers)](bool filled) {
                    if (!filled) {
                        if (handlers.OnAdFailedToLoad) handlers.OnAdFailedToLoad("No fill.");
                        return;
                    }
                    auto ad = std::make_shared<AdmobNativeAd>();
                    // The id goes into the icon's name and the headline, so that one native ad can
                    // be told from another.
                    const auto id = host->NextAdId();
                    ad->iconName = "Test ad icon " + std::to_string(id);
                    ad->iconWidth = 128;
                    ad->iconHeight = 128;
                    // The side must match iconWidth and iconHeight above: 128 x 128 makes 16384
                    // pixels.
                    ad->iconPixels = IconPixels(128, services::kAdMob.tint);
                    ad->headline = "Test ad " + std::to_string(id);
                    ad->body = "A native test ad for " + adUnit;
                    ad->store = "Test store";
                    // Set before the ad is handed over, so that the loaded handler receives it
                    // complete. It is the app's own click handler and may be empty.
                    ad->PerformClick = handlers.OnNativeAdClicked;
                    if (handlers.OnNativeAdLoaded) handlers.OnNativeAdLoaded(ad);
                });
}

SandboxConsentLibrary::SandboxConsentLibrary(std::shared_ptr<SandboxHost> host)
    : host_(std::move(host)) {
    // "obtained" and "not_required" stand for what an earlier run left.
    switch (host_->network(kG).consent.status) {
        case ConsentSetting::Obtained:
            status_ = ConsentStatus::Obtained;
            break;
        case ConsentSetting::NotRequired:
            status_ = ConsentStatus::NotRequired;
            break;
        // Every other setting, Required and Error included, starts as Unknown until Update has
        // run.
        default:
            break;
    }
}

void SandboxConsentLibrary::Update(const ConsentRequest&,
                                   std::function<void(std::optional<std::string>)> done) {
    const ConsentBehaviour& b = host_->network(kG).consent;
    // b is captured by reference, so the settings are read when the answer is due, not when Update
    // is called.
    host_->Post(host_->Draw(b.delay), alive_, [this, &b, done = std::move(done)] {
        // An error leaves the status as it was, so consent obtained earlier still stands.
        if (b.status == ConsentSetting::Error) {
            done(std::string("Consent information could not be updated."));
            return;
        }
        // Only Unknown rises to Required. Once the form has been accepted, a further Update keeps
        // Obtained and the player is not asked again.
        if (b.status == ConsentSetting::Required && status_ == ConsentStatus::Unknown)
            status_ = ConsentStatus::Required;
        done(std::nullopt);
    });
}

void SandboxConsentLibrary::LoadAndShowConsentFormIfRequired(
    std::function<void(std::optional<std::string>)> done) {
    const ConsentBehaviour& b = host_->network(kG).consent;
    if (status_ != ConsentStatus::Required) {
        // With nothing to ask, the answer still goes through the host's Post, with no delay,
        // instead of being called from here. That includes the Unknown status before Update.
        host_->Post(0, alive_, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    host_->Post(host_->Draw(b.delay), alive_, [this, &b, done = std::move(done)] {
        if (b.form == ConsentFormAnswer::Error) {
            done(std::string("The consent form could not be shown."));
            return;
        }
        // An answer other than Accept or Error also ends without an error text but leaves the
        // status Required, so the next call brings up the form again.
        if (b.form == ConsentFormAnswer::Accept) status_ = ConsentStatus::Obtained;
        done(std::nullopt);
    });
}

}  // namespace services
