#include "scenes/art/Artwork.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "scenes/art/Backgrounds.h"
#include "scenes/art/Butterflies.h"
#include "scenes/art/Panels.h"

namespace art {

namespace {

constexpr int kPictureSize = 128;
constexpr int kIconSize = 96;
// Backgrounds are soft enough to draw at half the size they show.
constexpr float kBackdropScale = 0.5f;

int Pixels(float units, float scale = 1) {
    return std::max(8, static_cast<int>(std::lround(units * scale)));
}

std::string SizeKey(engine::Vec2 size, float scale = 1) {
    return std::to_string(Pixels(size.x, scale)) + "x" + std::to_string(Pixels(size.y, scale));
}

const char* NameOf(Scenery s) {
    switch (s) {
        case Scenery::Meadow:
            return "meadow";
        case Scenery::Sky:
            return "sky";
        case Scenery::Dusk:
            return "dusk";
        case Scenery::Night:
            return "night";
    }
    return "?";
}

const char* NameOf(Tone t) {
    switch (t) {
        case Tone::Primary:
            return "primary";
        case Tone::Secondary:
            return "secondary";
        case Tone::Plain:
            return "plain";
        case Tone::Gold:
            return "gold";
    }
    return "?";
}

}  // namespace

// The Cairo drawing behind the interface.
class CairoArtwork final : public Artwork {
  public:
    ~CairoArtwork() override;
    const std::vector<engine::SpriteRef>& tiles() const override;
    const std::vector<engine::SpriteRef>& butterflies() const override;
    float pixelsPerUnit() const override { return scale_; }
    engine::SpriteRef BoardBackground(Scenery s, engine::Vec2 size) const override;
    engine::SpriteRef ScreenBackground(Scenery s, engine::Vec2 size) const override;
    engine::SpriteRef HomeBackground(engine::Vec2 size) const override;
    engine::SpriteRef Cover(engine::Vec2 size) const override;
    engine::SpriteRef Card(engine::Vec2 size, float headerHeight, Rgb header) const override;
    engine::SpriteRef Panel(engine::Vec2 size) const override;
    engine::SpriteRef Button(Tone tone, engine::Vec2 size) const override;
    engine::SpriteRef IconOf(Icon icon) const override;
    engine::SpriteRef Badge() const override;
    engine::SpriteRef BarTrack(engine::Vec2 size) const override;
    engine::SpriteRef BarFill(engine::Vec2 size) const override;
    engine::SpriteRef GlowFrame() const override;
    engine::SpriteRef AdFrame(engine::Vec2 size) const override;
    engine::SpriteRef AdScreen(char network, engine::Vec2 size) const override;
    engine::SpriteRef CheckBox() const override;
    std::vector<engine::SpriteRef> Drawn() const override;

  private:
    friend class Artwork;  // Draw fills in the pictures and their workers
    engine::SpriteRef Cached(const std::string& key,
                             const std::function<engine::SpriteRef()>& draw) const;
    using Pending =
        std::vector<std::future<std::vector<std::pair<std::size_t, engine::SpriteRef>>>>;
    void Join(Pending& pending, std::vector<engine::SpriteRef>& into) const;

    float scale_ = 1;
    mutable Pending tilesPending_, butterfliesPending_;
    mutable std::vector<engine::SpriteRef> tiles_, butterflies_;
    // Scenes run on the main thread only, so the cache needs no lock.
    mutable std::map<std::string, engine::SpriteRef> cache_;
    mutable std::vector<engine::SpriteRef> order_;
};

std::shared_ptr<const Artwork> Artwork::Draw(float pixelsPerUnit, int butterflies) {
    auto art = std::make_shared<CairoArtwork>();
    art->scale_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    const std::size_t count = static_cast<std::size_t>(std::max(0, butterflies));
    art->tiles_.resize(count);
    art->butterflies_.resize(count);
    // A few threads for each kind: each picture takes a few milliseconds and they share
    // nothing; the butterflies alone (the home screen shows some) are not kept waiting for the
    // tiles.
    const std::size_t workers =
        std::min(count, std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4));
    for (bool tiles : {false, true})
        for (std::size_t w = 0; w < workers; ++w)
            (tiles ? art->tilesPending_ : art->butterfliesPending_)
                .push_back(std::async(std::launch::async, [w, workers, count, tiles] {
                    std::vector<std::pair<std::size_t, engine::SpriteRef>> out;
                    for (std::size_t i = w; i < count; i += workers) {
                        const ButterflyDesign d = DesignOf(static_cast<int>(i));
                        const std::string name = std::to_string(i + 1);
                        out.emplace_back(i, tiles ? TileSprite(d, kPictureSize, name)
                                                  : ButterflySprite(d, kPictureSize, name));
                    }
                    return out;
                }));
    return art;
}

CairoArtwork::~CairoArtwork() {
    Join(butterfliesPending_, butterflies_);
    Join(tilesPending_, tiles_);
}

void CairoArtwork::Join(Pending& pending, std::vector<engine::SpriteRef>& into) const {
    // Scenes ask on the main thread only; the workers touch none of these.
    for (auto& batch : pending)
        for (auto& [index, sprite] : batch.get()) into[index] = std::move(sprite);
    pending.clear();
}

const std::vector<engine::SpriteRef>& CairoArtwork::tiles() const {
    Join(tilesPending_, tiles_);
    return tiles_;
}

const std::vector<engine::SpriteRef>& CairoArtwork::butterflies() const {
    Join(butterfliesPending_, butterflies_);
    return butterflies_;
}

engine::SpriteRef CairoArtwork::Cached(const std::string& key,
                                       const std::function<engine::SpriteRef()>& draw) const {
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    engine::SpriteRef sprite = draw();
    cache_.emplace(key, sprite);
    order_.push_back(sprite);
    return sprite;
}

std::vector<engine::SpriteRef> CairoArtwork::Drawn() const {
    std::vector<engine::SpriteRef> all = tiles();
    all.insert(all.end(), butterflies().begin(), butterflies().end());
    all.insert(all.end(), order_.begin(), order_.end());
    return all;
}

engine::SpriteRef CairoArtwork::BoardBackground(Scenery s, engine::Vec2 size) const {
    const std::string name = std::string("board-") + NameOf(s);
    return Cached(name + SizeKey(size, scale_ * kBackdropScale), [&] {
        return art::BoardBackground(s, Pixels(size.x, scale_ * kBackdropScale),
                                    Pixels(size.y, scale_ * kBackdropScale), name);
    });
}

engine::SpriteRef CairoArtwork::ScreenBackground(Scenery s, engine::Vec2 size) const {
    const std::string name = std::string("screen-") + NameOf(s);
    return Cached(name + SizeKey(size, scale_ * kBackdropScale), [&] {
        return art::ScreenBackground(s, Pixels(size.x, scale_ * kBackdropScale),
                                     Pixels(size.y, scale_ * kBackdropScale), name);
    });
}

engine::SpriteRef CairoArtwork::HomeBackground(engine::Vec2 size) const {
    return Cached("home" + SizeKey(size, scale_ * kBackdropScale), [&] {
        return art::HomeBackground(Pixels(size.x, scale_ * kBackdropScale),
                                   Pixels(size.y, scale_ * kBackdropScale), "home");
    });
}

engine::SpriteRef CairoArtwork::Cover(engine::Vec2 size) const {
    return Cached("cover" + SizeKey(size, scale_ * kBackdropScale), [&] {
        return art::Cover(Pixels(size.x, scale_ * kBackdropScale),
                          Pixels(size.y, scale_ * kBackdropScale), "cover");
    });
}

engine::SpriteRef CairoArtwork::Card(engine::Vec2 size, float headerHeight, Rgb header) const {
    const std::string key = "card" + SizeKey(size, scale_) + "-" +
                            std::to_string(Pixels(headerHeight, scale_)) + "-" +
                            std::to_string(std::lround(header.r * 255)) + "." +
                            std::to_string(std::lround(header.g * 255)) + "." +
                            std::to_string(std::lround(header.b * 255));
    return Cached(key, [&] {
        return CardSprite(Pixels(size.x, scale_), Pixels(size.y, scale_),
                          headerHeight > 0 ? Pixels(headerHeight, scale_) : 0, header, "card");
    });
}

engine::SpriteRef CairoArtwork::Panel(engine::Vec2 size) const {
    return Cached("panel" + SizeKey(size, scale_), [&] {
        return PanelSprite(Pixels(size.x, scale_), Pixels(size.y, scale_), Hex(0x1c1430), 0.45,
                           "panel");
    });
}

engine::SpriteRef CairoArtwork::Button(Tone tone, engine::Vec2 size) const {
    const std::string name = std::string("button-") + NameOf(tone);
    return Cached(name + SizeKey(size, scale_), [&] {
        return ButtonSprite(tone, Pixels(size.x, scale_), Pixels(size.y, scale_), name);
    });
}

engine::SpriteRef CairoArtwork::IconOf(Icon icon) const {
    const std::string name = std::string("icon-") + NameOf(icon);
    return Cached(name, [&] { return IconSprite(icon, kIconSize, name); });
}

engine::SpriteRef CairoArtwork::Badge() const {
    return Cached("badge", [] { return BadgeSprite(64, Hex(0xe94f64), "badge"); });
}

engine::SpriteRef CairoArtwork::BarTrack(engine::Vec2 size) const {
    return Cached("bar-track" + SizeKey(size, scale_), [&] {
        return BarTrackSprite(Pixels(size.x, scale_), Pixels(size.y, scale_), "bar-track");
    });
}

engine::SpriteRef CairoArtwork::BarFill(engine::Vec2 size) const {
    return Cached("bar-fill" + SizeKey(size, scale_), [&] {
        return BarFillSprite(Pixels(size.x, scale_), Pixels(size.y, scale_), Hex(0xffc83d),
                             Hex(0x6fd36a), "bar-fill");
    });
}

engine::SpriteRef CairoArtwork::GlowFrame() const {
    return Cached("glow", [] { return GlowFrameSprite(kPictureSize, "glow"); });
}

engine::SpriteRef CairoArtwork::AdFrame(engine::Vec2 size) const {
    return Cached("ad-frame" + SizeKey(size, scale_), [&] {
        return AdFrameSprite(Pixels(size.x, scale_), Pixels(size.y, scale_), "ad-frame");
    });
}

engine::SpriteRef CairoArtwork::AdScreen(char network, engine::Vec2 size) const {
    const std::string name = std::string("ad-") + network;
    return Cached(name + SizeKey(size, scale_ * kBackdropScale), [&] {
        return AdScreenSprite(Pixels(size.x, scale_ * kBackdropScale),
                              Pixels(size.y, scale_ * kBackdropScale), AdTint(network), name);
    });
}

engine::SpriteRef CairoArtwork::CheckBox() const {
    return Cached("check-box", [] { return CheckBoxSprite(64, "check-box"); });
}

}  // namespace art
