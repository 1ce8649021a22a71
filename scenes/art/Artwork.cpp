/*
 * Hands out the interface's pictures as sprites that carry a drawing function instead of pixels.
 * Draw fills the two butterfly lists up front; the other pieces go through Sized or Fixed, which
 * build a key and let Shared return a living sprite or have Recipe make one. The drawing function
 * runs later, when a painter calls it with a size and a buffer, so drawing lambdas capture their
 * parameters by value. After Draw, the cache of weak pointers is the one member that still
 * changes.
 */
#include "scenes/art/Artwork.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "scenes/art/Backgrounds.h"
#include "scenes/art/Butterflies.h"
#include "scenes/art/Paint.h"
#include "scenes/art/Panels.h"

namespace art {

namespace {

constexpr int kPictureSize = 128;
constexpr int kIconSize = 96;
// Backgrounds are soft enough to draw at half the size they show.
constexpr float kBackdropScale = 0.5f;

// Rounds to the nearest pixel but never goes below 8, so a zero or tiny size still gives a usable
// surface: 301 units at 0.5 give 151, 10 units at 0.5 give 8 instead of 5.
int Pixels(float units, float scale = 1) {
    return std::max(8, static_cast<int>(std::lround(units * scale)));
}

// These names become part of the cache keys, so each scenery needs its own; two that fell through
// to "?" would share one picture.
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

// How a piece is drawn onto a surface of the size asked for.
using DrawOn = std::function<void(Surface& s)>;

// Sharp pieces are drawn at the size they show; soft ones at half of it, stretched; soft
// backdrops cover all of their rectangle.
enum class Finish { Sharp, Soft, SoftOpaque };

// A square piece drawn into a `side` square; asked for a slightly oblong cell, it is stretched
// to fill it.
DrawOn Square(std::function<void(Surface& s, int side)> draw) {
    return [draw = std::move(draw)](Surface& s) {
        // The drawing sees the longer side, and the context squeezes the shorter one. For a 120 x
        // 128 cell, side is 128 and x is scaled by 0.9375. The scale must be set before draw,
        // since Cairo applies it to what is drawn afterwards.
        const int side = std::max(s.width(), s.height());
        if (s.width() != s.height())
            cairo_scale(s.cr(), double(s.width()) / side, double(s.height()) / side);
        draw(s, side);
    };
}

}  // namespace

// The Cairo drawing behind the interface.
class CairoArtwork final : public Artwork {
  public:
    const std::vector<engine::SpriteRef>& tiles() const override { return tiles_; }
    const std::vector<engine::SpriteRef>& butterflies() const override { return butterflies_; }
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

  private:
    friend class Artwork;  // Draw makes the butterflies' recipes

    static engine::SpriteRef Recipe(std::string name, int width, int height, Finish finish,
                                    DrawOn draw);
    // The piece under `key`, shared while anything holds it.
    engine::SpriteRef Shared(const std::string& key,
                             const std::function<engine::SpriteRef()>& make) const;
    // A piece `size` reference units large, at the screen's density (soft ones at half of
    // it). `variant` tells apart pieces of one name and size.
    engine::SpriteRef Sized(const std::string& name, engine::Vec2 size, Finish finish, DrawOn draw,
                            const std::string& variant = {}) const;
    // A square piece of a fixed number of pixels.
    engine::SpriteRef Fixed(const std::string& name, int side,
                            std::function<void(Surface& s, int side)> draw) const;

    // Screen pixels per reference unit; Draw keeps it above zero.
    float scale_ = 1;
    std::vector<engine::SpriteRef> tiles_, butterflies_;
    // Scenes run on the main thread only, so the cache needs no lock.
    mutable std::map<std::string, std::weak_ptr<const engine::Sprite>> shared_;
};

std::shared_ptr<const Artwork> Artwork::Draw(float pixelsPerUnit, int butterflies) {
    auto art = std::make_shared<CairoArtwork>();
    // Zero, negative and NaN densities all fail the comparison and become 1.
    art->scale_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    for (int i = 0; i < std::max(0, butterflies); ++i) {
        const ButterflyDesign d = DesignOf(i);
        const std::string name = std::to_string(i + 1);
        // Recipe returns a sprite that can't be changed and knows nothing of spoken names, so the
        // name is set on a copy, which carries the same drawing function.
        auto spoken = [i](engine::SpriteRef sprite) {
            auto named = std::make_shared<engine::Sprite>(*sprite);
            named->spokenName = SpokenButterflyName(i);
            return engine::SpriteRef(std::move(named));
        };
        // The butterflies bypass Shared: a tile and its lone butterfly have the same name and
        // would collide there. The lists hold them for as long as the artwork lives.
        art->tiles_.push_back(spoken(
            CairoArtwork::Recipe(name, kPictureSize, kPictureSize, Finish::Sharp,
                                 Square([d](Surface& s, int side) { DrawTile(s, d, side); }))));
        art->butterflies_.push_back(spoken(CairoArtwork::Recipe(
            name, kPictureSize, kPictureSize, Finish::Sharp,
            Square([d](Surface& s, int side) { DrawLoneButterfly(s, d, side); }))));
    }
    return art;
}

// Width and height are just the sprite's own size; the drawing function must cope with whatever
// size the painter passes in.
engine::SpriteRef CairoArtwork::Recipe(std::string name, int width, int height, Finish finish,
                                       DrawOn draw) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(name);
    sprite->width = width;
    sprite->height = height;
    // Soft sets neither flag, Sharp the first and SoftOpaque the second.
    sprite->sharpAtAnySize = finish == Finish::Sharp;
    sprite->opaque = finish == Finish::SoftOpaque;
    // Drawn straight into the pixels the painter hands over.
    sprite->draw = [draw = std::move(draw)](int w, int h, std::uint32_t* out) {
        Surface s(w, h, out);
        draw(s);
        // Cairo paints premultiplied colour while sprites keep straight alpha, so this must come
        // last. Half-transparent white goes from 0x80808080 to 0x80ffffff, in the same buffer.
        s.ToStraight(out);
    };
    return sprite;
}

engine::SpriteRef CairoArtwork::Shared(const std::string& key,
                                       const std::function<engine::SpriteRef()>& make) const {
    // A first request creates an empty slot, which locks to null just as an expired one does, so
    // both cases lead to make. The reference stays valid even if make adds entries, because a
    // std::map doesn't move its elements.
    std::weak_ptr<const engine::Sprite>& slot = shared_[key];
    if (engine::SpriteRef kept = slot.lock()) return kept;
    engine::SpriteRef sprite = make();
    // The slot is weak, so the caller's reference is what keeps the sprite alive.
    slot = sprite;
    return sprite;
}

// At scale 1.5 a 400 x 300 piece is 600 x 450 when sharp and 300 x 225 when soft. The key uses the
// rounded pixels, as in "panel@600x450", so sizes that round alike share one sprite. The variant
// goes into the key but not into the sprite's name.
engine::SpriteRef CairoArtwork::Sized(const std::string& name, engine::Vec2 size, Finish finish,
                                      DrawOn draw, const std::string& variant) const {
    const float density = finish == Finish::Sharp ? scale_ : scale_ * kBackdropScale;
    const int width = Pixels(size.x, density), height = Pixels(size.y, density);
    const std::string key =
        name + variant + "@" + std::to_string(width) + "x" + std::to_string(height);
    // Capturing by reference is fine here, because Shared calls this before it returns and at most
    // once, so draw is moved from just once.
    return Shared(key, [&] { return Recipe(name, width, height, finish, std::move(draw)); });
}

// The name is the whole key, so a name must always come with the same side and the same drawing.
engine::SpriteRef CairoArtwork::Fixed(const std::string& name, int side,
                                      std::function<void(Surface& s, int side)> draw) const {
    return Shared(name,
                  [&] { return Recipe(name, side, side, Finish::Sharp, Square(std::move(draw))); });
}

engine::SpriteRef CairoArtwork::BoardBackground(Scenery s, engine::Vec2 size) const {
    // Soft, not SoftOpaque: the board's sprite is not marked as covering its whole rectangle,
    // unlike the screen's.
    return Sized(std::string("board-") + NameOf(s), size, Finish::Soft,
                 [s](Surface& surface) { DrawBoardBackground(surface, s); });
}

engine::SpriteRef CairoArtwork::ScreenBackground(Scenery s, engine::Vec2 size) const {
    return Sized(std::string("screen-") + NameOf(s), size, Finish::SoftOpaque,
                 [s](Surface& surface) { DrawScreenBackground(surface, s); });
}

engine::SpriteRef CairoArtwork::HomeBackground(engine::Vec2 size) const {
    return Sized("home", size, Finish::SoftOpaque, DrawHomeBackground);
}

engine::SpriteRef CairoArtwork::Cover(engine::Vec2 size) const {
    return Sized("cover", size, Finish::SoftOpaque, DrawCover);
}

engine::SpriteRef CairoArtwork::Card(engine::Vec2 size, float headerHeight, Rgb header) const {
    // The title band keeps its share of the card at any size the card is drawn at.
    const int ownHeight = Pixels(size.y, scale_);
    // No header means no band at all, rather than the 8 pixels Pixels would give.
    const int band = headerHeight > 0 ? Pixels(headerHeight, scale_) : 0;
    // Cards of one size differ in band and colour, so both go into the key: a 90 pixel band in
    // 0x43a35a gives "-90-67.163.90".
    const std::string variant = "-" + std::to_string(band) + "-" +
                                std::to_string(std::lround(header.r * 255)) + "." +
                                std::to_string(std::lround(header.g * 255)) + "." +
                                std::to_string(std::lround(header.b * 255));
    return Sized(
        "card", size, Finish::Sharp,
        [ownHeight, band, header](Surface& s) {
            const int h = s.height();
            // A 90 pixel band on a card 600 high becomes 45 when the card is drawn 300 high.
            DrawCard(s, h == ownHeight ? band : int(std::lround(double(band) * h / ownHeight)),
                     header);
        },
        variant);
}

engine::SpriteRef CairoArtwork::Panel(engine::Vec2 size) const {
    return Sized("panel", size, Finish::Sharp,
                 [](Surface& s) { DrawPanel(s, Hex(0x1c1430), 0.45); });
}

engine::SpriteRef CairoArtwork::Button(Tone tone, engine::Vec2 size) const {
    return Sized(std::string("button-") + NameOf(tone), size, Finish::Sharp,
                 [tone](Surface& s) { DrawButton(s, tone); });
}

engine::SpriteRef CairoArtwork::IconOf(Icon icon) const {
    return Fixed(std::string("icon-") + NameOf(icon), kIconSize,
                 [icon](Surface& s, int side) { DrawIconPicture(s, icon, side); });
}

engine::SpriteRef CairoArtwork::Badge() const {
    // The 64 is the sprite's own size, not a limit; being sharp, the badge can be drawn larger.
    return Fixed("badge", 64, [](Surface& s, int side) { DrawBadge(s, side, Hex(0xe94f64)); });
}

engine::SpriteRef CairoArtwork::BarTrack(engine::Vec2 size) const {
    return Sized("bar-track", size, Finish::Sharp, DrawBarTrack);
}

engine::SpriteRef CairoArtwork::BarFill(engine::Vec2 size) const {
    // Both colours are constants and can stay out of the key; colours that varied would need a
    // variant, as in Card.
    return Sized("bar-fill", size, Finish::Sharp,
                 [](Surface& s) { DrawBarFill(s, Hex(0xffc83d), Hex(0x6fd36a)); });
}

engine::SpriteRef CairoArtwork::GlowFrame() const {
    return Fixed("glow", kPictureSize, DrawGlowFrame);
}

engine::SpriteRef CairoArtwork::AdFrame(engine::Vec2 size) const {
    return Sized("ad-frame", size, Finish::Sharp, DrawAdFrame);
}

engine::SpriteRef CairoArtwork::AdScreen(char network, engine::Vec2 size) const {
    // The letter is part of the key, so networks don't share a screen. The tint is looked up when
    // the screen is painted.
    return Sized(std::string("ad-") + network, size, Finish::SoftOpaque,
                 [network](Surface& s) { DrawAdScreen(s, AdTint(network)); });
}

engine::SpriteRef CairoArtwork::CheckBox() const {
    return Fixed("check-box", 64, DrawCheckBox);
}

}  // namespace art
