#pragma once
// A screen as the frame driver sees it: it paints a draw list where the list changed, shows what
// it painted, and reads it back. Each back end with a screen has one (SDL's renderer, the page's
// Canvas 2D); the headless one may record what it is handed instead.
#include <cstdint>
#include <vector>

#include "engine/Damage.h"
#include "engine/Draw.h"

namespace engine {

class Painter {
  public:
    virtual ~Painter() = default;
    // Paints `list`, which is snapped to pixels, inside `damage` (the whole screen when
    // damage.whole), with `background` where nothing is drawn.
    virtual void Paint(const DrawList& list, const Damage& damage, Color background) = 0;
    // Shows what was painted since the last call.
    virtual void Present() {}
    // True while a frame painted must be painted again though its list stays (a picture that
    // was drawn in a stand-in look while it loads).
    virtual bool wantsRepaint() const { return false; }
    // What was painted, as 0xAARRGGBB rows top first; empty when this painter cannot tell.
    virtual std::vector<std::uint32_t> ReadPixels() const { return {}; }
};

}  // namespace engine
