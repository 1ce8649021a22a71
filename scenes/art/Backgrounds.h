#pragma once
// Backgrounds: the four boards' sceneries, the screens behind them, the home screen and the
// transition cover. Soft gradients with a faint motif, so the tiles stay the brightest thing.
#include "scenes/art/Kinds.h"
#include "scenes/art/Paint.h"

namespace art {

// Each fills the surface; the pictures are smooth enough to be drawn small and stretched.
void DrawBoardBackground(Surface& surface, Scenery s);
void DrawScreenBackground(Surface& surface, Scenery s);
void DrawHomeBackground(Surface& surface);
void DrawCover(Surface& surface);

}  // namespace art
