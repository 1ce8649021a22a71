#pragma once
// The game's artwork, drawn with Cairo and shared by every scene: the butterfly pictures and
// their tiles, backgrounds, cards, buttons, icons, bars and frames. Its pictures are recipes: a
// painter draws each when it first shows it, at the size it shows it, and keeps that one copy,
// so nothing is drawn for a screen that is not shown. Only the programs that show the game make
// one (they link the artwork library, flitter_art); headless, scenes get none, their pictures
// have nothing to draw, and Cairo is not even loaded.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ui.h"
#include "scenes/art/Kinds.h"

namespace art {

class Artwork {
  public:
    // Draws nothing yet. A sized piece is meant for `pixelsPerUnit` screen pixels per reference
    // unit, which gives it its own size (what a picture without a painter, such as a contact
    // sheet, is drawn at). Pieces are shared while something holds them, and made again after.
    // Defined in the artwork library.
    static std::shared_ptr<const Artwork> Draw(float pixelsPerUnit = 1,
                                               int butterflies = kButterflies);
    virtual ~Artwork() = default;

    // Named "1", "2", ...: a tile's picture (the butterfly on its card), and the butterfly alone
    // for its flight.
    virtual const std::vector<engine::SpriteRef>& tiles() const = 0;
    virtual const std::vector<engine::SpriteRef>& butterflies() const = 0;

    // Sizes are in reference units (one pixel each at 1920 x 1080).
    virtual float pixelsPerUnit() const = 0;
    virtual engine::SpriteRef BoardBackground(Scenery s, engine::Vec2 size) const = 0;
    virtual engine::SpriteRef ScreenBackground(Scenery s, engine::Vec2 size) const = 0;
    virtual engine::SpriteRef HomeBackground(engine::Vec2 size) const = 0;
    virtual engine::SpriteRef Cover(engine::Vec2 size) const = 0;
    virtual engine::SpriteRef Card(engine::Vec2 size, float headerHeight, Rgb header) const = 0;
    virtual engine::SpriteRef Panel(engine::Vec2 size) const = 0;
    virtual engine::SpriteRef Button(Tone tone, engine::Vec2 size) const = 0;
    virtual engine::SpriteRef IconOf(Icon icon) const = 0;
    virtual engine::SpriteRef Badge() const = 0;
    virtual engine::SpriteRef BarTrack(engine::Vec2 size) const = 0;
    virtual engine::SpriteRef BarFill(engine::Vec2 size) const = 0;
    virtual engine::SpriteRef GlowFrame() const = 0;
    virtual engine::SpriteRef AdFrame(engine::Vec2 size) const = 0;
    // A full-screen "Test ad" of a sandbox network ('G', 'U', 'I').
    virtual engine::SpriteRef AdScreen(char network, engine::Vec2 size) const = 0;
    virtual engine::SpriteRef CheckBox() const = 0;
};

}  // namespace art
