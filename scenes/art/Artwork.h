#pragma once
// The game's artwork, drawn with Cairo once per run and shared by every scene: the butterfly
// pictures and their tiles, backgrounds, cards, buttons, icons, bars and frames. Only the
// desktop program makes one; headless, scenes get none and their pictures keep no pixels.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Ui.h"
#include "scenes/art/Backgrounds.h"
#include "scenes/art/Butterflies.h"
#include "scenes/art/Panels.h"

namespace art {

class Artwork {
  public:
    // Starts drawing the butterflies on worker threads and returns at once; the first look at
    // them waits for the rest. Sized pieces are drawn the first time a scene asks for them and
    // kept for the rest of the run.
    // Sized pieces are drawn at `pixelsPerUnit` screen pixels per reference unit: no sharper
    // than the screen shows them, since the largest cost most of the start.
    static std::shared_ptr<const Artwork> Draw(float pixelsPerUnit = 1,
                                               int butterflies = kButterflies);
    ~Artwork();

    // Named "1", "2", ...: a tile's picture (the butterfly on its card), and the butterfly alone
    // for its flight.
    const std::vector<engine::SpriteRef>& tiles() const;
    const std::vector<engine::SpriteRef>& butterflies() const;

    // Sizes are in reference units (one pixel each at 1920 x 1080).
    float pixelsPerUnit() const { return scale_; }
    engine::SpriteRef BoardBackground(Scenery s, engine::Vec2 size) const;
    engine::SpriteRef ScreenBackground(Scenery s, engine::Vec2 size) const;
    engine::SpriteRef HomeBackground(engine::Vec2 size) const;
    engine::SpriteRef Cover(engine::Vec2 size) const;
    engine::SpriteRef Card(engine::Vec2 size, float headerHeight, Rgb header) const;
    engine::SpriteRef Panel(engine::Vec2 size) const;
    engine::SpriteRef Button(Tone tone, engine::Vec2 size) const;
    engine::SpriteRef IconOf(Icon icon) const;
    engine::SpriteRef Badge() const;
    engine::SpriteRef BarTrack(engine::Vec2 size) const;
    engine::SpriteRef BarFill(engine::Vec2 size) const;
    engine::SpriteRef GlowFrame() const;
    engine::SpriteRef AdFrame(engine::Vec2 size) const;
    // A full-screen "Test ad" of a sandbox network ('G', 'U', 'I').
    engine::SpriteRef AdScreen(char network, engine::Vec2 size) const;
    engine::SpriteRef CheckBox() const;

    // Everything drawn so far, in the order it was drawn.
    std::vector<engine::SpriteRef> Drawn() const;

  private:
    Artwork() = default;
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

}  // namespace art
