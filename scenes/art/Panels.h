#pragma once
// Cards, buttons, icons, badges, bars and frames. Sizes are in pixels; the game draws them at
// one pixel per reference unit.
#include <string>

#include "engine/Ui.h"
#include "scenes/art/Paint.h"

namespace art {

const char* NameOf(Icon icon);

// A popup card; `header` is the colour of its title band (the title's text sits on it).
engine::SpriteRef CardSprite(int width, int height, int headerHeight, Rgb header, std::string name);
// A plain rounded panel, lighter and without a header (the game screen's side column).
engine::SpriteRef PanelSprite(int width, int height, Rgb face, double alpha, std::string name);
engine::SpriteRef ButtonSprite(Tone tone, int width, int height, std::string name);
// White on clear, drawn into a square.
engine::SpriteRef IconSprite(Icon icon, int size, std::string name);
// A round counter badge.
engine::SpriteRef BadgeSprite(int size, Rgb face, std::string name);
// Bars: the clear track and its fill.
engine::SpriteRef BarTrackSprite(int width, int height, std::string name);
engine::SpriteRef BarFillSprite(int width, int height, Rgb from, Rgb to, std::string name);
// A white glowing frame around a tile, tinted by the image's colour.
engine::SpriteRef GlowFrameSprite(int size, std::string name);
// The ribbon of a "Test ad": a striped frame that no one can take for the game's own screen.
engine::SpriteRef AdFrameSprite(int width, int height, std::string name);
// A full-screen "Test ad" in a network's tint: a striped ground with the same striped edge; the
// presenter puts its card ("Test ad", the network and the format) and a play mark over it.
engine::SpriteRef AdScreenSprite(int width, int height, Rgb tint, std::string name);
// The tint of a sandbox network's ads: 'G', 'U', 'I'; others grey.
Rgb AdTint(char network);
// A check box: the box, and the tick drawn over it when on.
engine::SpriteRef CheckBoxSprite(int size, std::string name);

}  // namespace art
