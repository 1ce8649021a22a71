#pragma once
// The butterfly pictures: wing outlines x patterns x palettes, composed so that no two of the
// first 24 share both outline and pattern, and each has its own colours. A thin dark outline
// keeps them readable on every background.
#include <cairo.h>

#include "scenes/art/Kinds.h"
#include "scenes/art/Paint.h"

namespace art {

enum class Outline { Rounded, Swallowtail, LongForewing, Scalloped };
enum class Pattern { Eyespots, Bands, Spots, Veins, SplitColours, EdgeDots };

inline constexpr int kOutlines = 4;
inline constexpr int kPatterns = 6;
static_assert(kOutlines * kPatterns == kButterflies);

struct ButterflyDesign {
    Outline outline;
    Pattern pattern;
    int variant;  // 0..5: which of its outline's six proportions
    int index;    // 0-based; the picture named index + 1
};

// The design of picture `index` (0-based). Every index has one; past the first 24 the
// combinations repeat with other proportions and colours.
ButterflyDesign DesignOf(int index);
const char* NameOf(Outline outline);
const char* NameOf(Pattern pattern);

// Draws a butterfly centred on the origin, facing up, about 2 units across.
void DrawButterfly(cairo_t* cr, const ButterflyDesign& design);

// Into a `size` square at the surface's corner: the butterfly alone, for the fly-away
// animation, and the butterfly on a tile card, what a tile shows.
void DrawLoneButterfly(Surface& s, const ButterflyDesign& design, int size);
void DrawTile(Surface& s, const ButterflyDesign& design, int size);

}  // namespace art
