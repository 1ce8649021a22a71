#include "scenes/art/Artwork.h"

#include <algorithm>
#include <cmath>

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

std::shared_ptr<const Artwork> Artwork::Draw(int butterflies) {
    std::shared_ptr<Artwork> art(new Artwork());
    for (int i = 0; i < butterflies; ++i) {
        const ButterflyDesign d = DesignOf(i);
        art->tiles_.push_back(TileSprite(d, kPictureSize, std::to_string(i + 1)));
        art->butterflies_.push_back(ButterflySprite(d, kPictureSize, std::to_string(i + 1)));
    }
    return art;
}

engine::SpriteRef Artwork::Cached(const std::string& key,
                                  const std::function<engine::SpriteRef()>& draw) const {
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    engine::SpriteRef sprite = draw();
    cache_.emplace(key, sprite);
    order_.push_back(sprite);
    return sprite;
}

std::vector<engine::SpriteRef> Artwork::Drawn() const {
    std::vector<engine::SpriteRef> all = tiles_;
    all.insert(all.end(), butterflies_.begin(), butterflies_.end());
    all.insert(all.end(), order_.begin(), order_.end());
    return all;
}

engine::SpriteRef Artwork::BoardBackground(Scenery s, engine::Vec2 size) const {
    const std::string name = std::string("board-") + NameOf(s);
    return Cached(name + SizeKey(size, kBackdropScale), [&] {
        return art::BoardBackground(s, Pixels(size.x, kBackdropScale),
                                    Pixels(size.y, kBackdropScale), name);
    });
}

engine::SpriteRef Artwork::ScreenBackground(Scenery s, engine::Vec2 size) const {
    const std::string name = std::string("screen-") + NameOf(s);
    return Cached(name + SizeKey(size, kBackdropScale), [&] {
        return art::ScreenBackground(s, Pixels(size.x, kBackdropScale),
                                     Pixels(size.y, kBackdropScale), name);
    });
}

engine::SpriteRef Artwork::HomeBackground(engine::Vec2 size) const {
    return Cached("home" + SizeKey(size, kBackdropScale), [&] {
        return art::HomeBackground(Pixels(size.x, kBackdropScale), Pixels(size.y, kBackdropScale),
                                   "home");
    });
}

engine::SpriteRef Artwork::Cover(engine::Vec2 size) const {
    return Cached("cover" + SizeKey(size, kBackdropScale), [&] {
        return art::Cover(Pixels(size.x, kBackdropScale), Pixels(size.y, kBackdropScale), "cover");
    });
}

engine::SpriteRef Artwork::Card(engine::Vec2 size, float headerHeight, Rgb header) const {
    const std::string key = "card" + SizeKey(size) + "-" + std::to_string(Pixels(headerHeight)) +
                            "-" + std::to_string(std::lround(header.r * 255)) + "." +
                            std::to_string(std::lround(header.g * 255)) + "." +
                            std::to_string(std::lround(header.b * 255));
    return Cached(key, [&] {
        return CardSprite(Pixels(size.x), Pixels(size.y),
                          headerHeight > 0 ? Pixels(headerHeight) : 0, header, "card");
    });
}

engine::SpriteRef Artwork::Panel(engine::Vec2 size) const {
    return Cached("panel" + SizeKey(size), [&] {
        return PanelSprite(Pixels(size.x), Pixels(size.y), Hex(0x1c1430), 0.45, "panel");
    });
}

engine::SpriteRef Artwork::Button(Tone tone, engine::Vec2 size) const {
    const std::string name = std::string("button-") + NameOf(tone);
    return Cached(name + SizeKey(size),
                  [&] { return ButtonSprite(tone, Pixels(size.x), Pixels(size.y), name); });
}

engine::SpriteRef Artwork::IconOf(Icon icon) const {
    const std::string name = std::string("icon-") + NameOf(icon);
    return Cached(name, [&] { return IconSprite(icon, kIconSize, name); });
}

engine::SpriteRef Artwork::Badge() const {
    return Cached("badge", [] { return BadgeSprite(64, Hex(0xe94f64), "badge"); });
}

engine::SpriteRef Artwork::BarTrack(engine::Vec2 size) const {
    return Cached("bar-track" + SizeKey(size),
                  [&] { return BarTrackSprite(Pixels(size.x), Pixels(size.y), "bar-track"); });
}

engine::SpriteRef Artwork::BarFill(engine::Vec2 size) const {
    return Cached("bar-fill" + SizeKey(size), [&] {
        return BarFillSprite(Pixels(size.x), Pixels(size.y), Hex(0xffc83d), Hex(0x6fd36a),
                             "bar-fill");
    });
}

engine::SpriteRef Artwork::GlowFrame() const {
    return Cached("glow", [] { return GlowFrameSprite(kPictureSize, "glow"); });
}

engine::SpriteRef Artwork::AdFrame(engine::Vec2 size) const {
    return Cached("ad-frame" + SizeKey(size),
                  [&] { return AdFrameSprite(Pixels(size.x), Pixels(size.y), "ad-frame"); });
}

engine::SpriteRef Artwork::CheckBox() const {
    return Cached("check-box", [] { return CheckBoxSprite(64, "check-box"); });
}

}  // namespace art
