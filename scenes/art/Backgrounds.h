#pragma once
// Backgrounds: the four boards' sceneries, the screens behind them, the home screen and the
// transition cover. Soft gradients with a faint motif, so the tiles stay the brightest thing.
#include <string>

#include "engine/Ui.h"
#include "scenes/art/Kinds.h"

namespace art {

// Sizes are in pixels; the pictures are smooth enough to be drawn small and stretched.
engine::SpriteRef BoardBackground(Scenery s, int width, int height, std::string name);
engine::SpriteRef ScreenBackground(Scenery s, int width, int height, std::string name);
engine::SpriteRef HomeBackground(int width, int height, std::string name);
engine::SpriteRef Cover(int width, int height, std::string name);

}  // namespace art
