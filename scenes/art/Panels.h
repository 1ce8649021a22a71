#pragma once
// Cards, buttons, icons, badges, bars and frames, drawn at any size in pixels.
#include "scenes/art/Paint.h"

namespace art {

const char* NameOf(Icon icon);

// Each draws onto the whole surface; square pieces into a `size` square at its corner.
// A popup card; `header` is the colour of its title band (the title's text sits on it).
void DrawCard(Surface& s, int headerHeight, Rgb header);
// A plain rounded panel, lighter and without a header (the game screen's side column).
void DrawPanel(Surface& s, Rgb face, double alpha);
void DrawButton(Surface& s, Tone tone);
// White on clear.
void DrawIconPicture(Surface& s, Icon icon, int size);
// A round counter badge.
void DrawBadge(Surface& s, int size, Rgb face);
// Bars: the clear track and its fill.
void DrawBarTrack(Surface& s);
void DrawBarFill(Surface& s, Rgb from, Rgb to);
// A white glowing frame around a tile, tinted by the image's colour.
void DrawGlowFrame(Surface& s, int size);
// The ribbon of a "Test ad": a striped frame that no one can take for the game's own screen.
void DrawAdFrame(Surface& s);
// A full-screen "Test ad" in a network's tint: a striped ground with the same striped edge; the
// presenter puts its card ("Test ad", the network and the format) and a play mark over it.
void DrawAdScreen(Surface& s, Rgb tint);
// The tint of a sandbox network's ads: 'G', 'U', 'I'; others grey.
Rgb AdTint(char network);
// A check box: the box, and the tick drawn over it when on.
void DrawCheckBox(Surface& s, int size);

}  // namespace art
