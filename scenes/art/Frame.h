#pragma once
// Paints a draw list with Cairo into a picture: how a frame looks without a window, for the
// screenshots of every screen and shape. Text uses Cairo's own simple fonts, so it is close to
// what a window shows but not the same glyphs.
#include "engine/Draw.h"
#include "engine/Ui.h"

namespace art {

engine::SpriteRef PaintFrame(const engine::DrawList& frame);

}  // namespace art
