/*
 * Paints the full-size backdrops with cairo, sizing everything as a share of the surface so a
 * picture keeps its look at any resolution. The board and screen backdrops take their colours from
 * LookOf; the home and cover pictures have their own. Each starts with a gradient over its area
 * and then adds softer layers, with later layers covering earlier ones. Motif draws the scenery
 * details for the board and home pictures, using Flower, Cloud and Glow. Scattered details come
 * from seeded Dice, so adding or moving a draw shifts the ones after it.
 */
#include "scenes/art/Backgrounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scenes/art/Paint.h"

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;

struct Look {
    Rgb top, middle, bottom;  // the board's gradient
    Rgb screenTop, screenBottom;
};

// `top`, `middle` and `bottom` colour the board, and the last two, which are darker, the screen
// behind it.
Look LookOf(Scenery s) {
    switch (s) {
        case Scenery::Meadow:
            return {Hex(0xeaf7dc), Hex(0xc9eab0), Hex(0x8fcf78), Hex(0x3f7f4a), Hex(0x1f4d33)};
        case Scenery::Sky:
            return {Hex(0xa9d8ff), Hex(0xcfe9ff), Hex(0xeef8ff), Hex(0x3b6fb0), Hex(0x1f3f78)};
        case Scenery::Dusk:
            return {Hex(0x5b4a8a), Hex(0xd9817a), Hex(0xf6c48a), Hex(0x5a3a6e), Hex(0x2c1c40)};
        case Scenery::Night:
            return {Hex(0x101c40), Hex(0x1c2b5c), Hex(0x2f3f73), Hex(0x1a2148), Hex(0x0a0f26)};
    }
    return {};
}

// Five petals stand 72 degrees apart around the centre. For r = 10 their centres are 10 away with
// a radius of 7.5, so neighbours overlap and the flower reaches 17.5 in all.
void Flower(cairo_t* cr, double x, double y, double r, Rgb petal, double alpha) {
    for (int k = 0; k < 5; ++k) {
        const double a = k * 2 * kPi / 5;
        // Starts each petal as a separate shape; without it cairo would join the arcs with
        // straight lines.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75, 0, 2 * kPi);
    }
    SetColor(cr, petal, alpha);
    // All petals are filled in one go, so their overlaps do not come out denser at partial alpha.
    // The yellow centre is then painted over them.
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r * 0.55, 0, 2 * kPi);
    SetColor(cr, Hex(0xffd23f), alpha);
    cairo_fill(cr);
}

// A radial glow that fades out by radius r: only its square is painted, since the pattern is
// clear beyond it and painting the whole picture costs many times as much.
void Glow(cairo_t* cr, cairo_pattern_t* pattern, double cx, double cy, double r) {
    // The pattern must already be clear at radius r, or the edges of the square would show.
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, cx - r, cy - r, 2 * r, 2 * r);
    cairo_fill(cr);
}

void Cloud(cairo_t* cr, double x, double y, double r, double alpha) {
    // Each row is an x offset, a y offset and a radius, all in units of r. The cloud spans from
    // -1.9 r to 1.8 r across, so it is nearly four times as wide as r.
    const double bumps[][3] = {
        {-1.2, 0.2, 0.7}, {-0.4, -0.2, 1.0}, {0.5, -0.1, 0.85}, {1.2, 0.25, 0.6}, {0, 0.35, 0.8}};
    for (const auto& b : bumps) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + b[0] * r, y + b[1] * r, b[2] * r, 0, 2 * kPi);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    // One fill for all bumps keeps the cloud evenly transparent where they overlap.
    cairo_fill(cr);
}

// Faint motifs over the gradient, in a w x h area.
void Motif(cairo_t* cr, Scenery s, double w, double h, std::uint32_t seed) {
    Dice dice(seed);
    switch (s) {
        case Scenery::Meadow: {
            // Sun glow, grass blades along the bottom and a scatter of small flowers.
            auto sun = RadialGradient(w * 0.12, h * 0.08, 0, h * 0.5);
            AddStop(sun.get(), 0, Hex(0xfff6c0), 0.7);
            AddStop(sun.get(), 1, Hex(0xfff6c0), 0);
            // The centre and radius must match those of the gradient above, as Glow paints only
            // the square they describe.
            Glow(cr, sun.get(), w * 0.12, h * 0.08, h * 0.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int k = 0; k < 160; ++k) {
                const double x = dice.Range(0, w);
                const double len = dice.Range(0.06, 0.16) * h;
                const double lean = dice.Range(-0.5, 0.5) * len;
                // Blades start just below the bottom edge, so their round ends are hidden. In a
                // picture 1000 high they rise 60 to 160 and lean sideways by up to half their
                // length.
                cairo_move_to(cr, x, h + 2);
                cairo_curve_to(cr, x, h - len * 0.5, x + lean * 0.5, h - len * 0.8, x + lean,
                               h - len);
                SetColor(cr, Hex(0x4f9a45), dice.Range(0.18, 0.35));
                // At least one pixel wide, so the grass does not thin out to nothing in small
                // pictures.
                cairo_set_line_width(cr, std::max(1.0, h * 0.006));
                cairo_stroke(cr);
            }
            // The flowers take these colours in turn and stay in the lower part, from 55% to 98%
            // of the height.
            const Rgb petals[] = {Hex(0xffffff), Hex(0xf7a8c8), Hex(0xc6a8f7)};
            for (int k = 0; k < 26; ++k)
                Flower(cr, dice.Range(0, w), dice.Range(0.55, 0.98) * h,
                       h * dice.Range(0.008, 0.014), petals[k % 3], 0.35);
            break;
        }
        case Scenery::Sky: {
            for (int k = 0; k < 9; ++k)
                Cloud(cr, dice.Range(0, w), dice.Range(0.08, 0.9) * h, h * dice.Range(0.04, 0.08),
                      dice.Range(0.35, 0.6));
            break;
        }
        case Scenery::Dusk: {
            auto sun = RadialGradient(w * 0.7, h * 0.78, 0, h * 0.45);
            AddStop(sun.get(), 0, Hex(0xffe2a8), 0.65);
            AddStop(sun.get(), 1, Hex(0xffe2a8), 0);
            Glow(cr, sun.get(), w * 0.7, h * 0.78, h * 0.45);
            // Two rows of soft hills.
            for (int row = 0; row < 2; ++row) {
                // The back row comes first and the nearer, darker one is painted over it. With a
                // height of 1000 the ridges run between 700 and 800 and between 800 and 900, since
                // the sine term lowers or raises them by at most a tenth of the height.
                const double base = h * (row == 0 ? 0.80 : 0.90);
                cairo_move_to(cr, 0, h);
                for (int k = 0; k <= 24; ++k) {
                    const double x = w * k / 24.0;
                    // The row and the seed shift the phase of the wave, so the two ridges do not
                    // run parallel and another seed gives other hills.
                    const double y = base - h * 0.05 * (1 + std::sin(k * 0.9 + row * 2.1 + seed));
                    cairo_line_to(cr, x, y);
                }
                cairo_line_to(cr, w, h);
                cairo_close_path(cr);
                SetColor(cr, row == 0 ? Hex(0x8a4f7d) : Hex(0x5e3566), 0.35);
                cairo_fill(cr);
            }
            break;
        }
        case Scenery::Night: {
            for (int k = 0; k < 140; ++k) {
                const double r = h * dice.Range(0.0015, 0.004);
                cairo_new_sub_path(cr);
                cairo_arc(cr, dice.Range(0, w), dice.Range(0, h), r, 0, 2 * kPi);
                cairo_set_source_rgba(cr, 1, 1, 0.92, dice.Range(0.25, 0.8));
                cairo_fill(cr);
            }
            // A crescent moon.
            const double mx = w * 0.86, my = h * 0.14, mr = h * 0.06;
            // The gradient starts at the moon's rim and fades out at four times its radius, which
            // is the radius Glow is given.
            auto glow = RadialGradient(mx, my, mr, mr * 4);
            AddStop(glow.get(), 0, Hex(0xfff4c8), 0.25);
            AddStop(glow.get(), 1, Hex(0xfff4c8), 0);
            Glow(cr, glow.get(), mx, my, mr * 4);
            // The moon is drawn in a group of its own so that the clearing below cuts only the
            // moon; done directly, it would punch a hole in the sky.
            cairo_push_group(cr);
            cairo_arc(cr, mx, my, mr, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 0.97, 0.82, 0.75);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            // The bite is a slightly smaller circle moved right and up (y grows downwards), which
            // leaves the crescent thickest at its lower left.
            cairo_arc(cr, mx + mr * 0.45, my - mr * 0.25, mr * 0.85, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_paint(cr);
            break;
        }
    }
}

}  // namespace

void DrawBoardBackground(Surface& surface, Scenery s) {
    const int width = surface.width(), height = surface.height();
    cairo_t* cr = surface.cr();
    const Look look = LookOf(s);
    const double w = width, h = height;
    const double radius = std::min(w, h) * 0.05;
    // Keeps the rounded board off the edges by at least 2 pixels: a 1600 x 1000 surface has an
    // inset of 12 and a corner radius of 50.
    const double inset = std::max(2.0, std::min(w, h) * 0.012);

    cairo_save(cr);
    RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    // Holds the gradient, motifs and vignette inside the rounded shape until the restore; the
    // corners outside it stay unpainted.
    cairo_clip(cr);
    auto g = LinearGradient(0, 0, 0, h);
    AddStop(g.get(), 0, look.top);
    AddStop(g.get(), 0.55, look.middle);
    AddStop(g.get(), 1, look.bottom);
    cairo_set_source(cr, g.get());
    cairo_paint(cr);
    // The offset keeps the seed above zero and gives each scenery its own scatter.
    Motif(cr, s, w, h, static_cast<std::uint32_t>(s) + 11);
    // A soft vignette keeps the tiles in the middle the brightest.
    auto v = RadialGradient(w / 2, h / 2, std::min(w, h) * 0.35, std::max(w, h) * 0.75);
    AddStop(v.get(), 0, {0, 0, 0}, 0);
    AddStop(v.get(), 1, {0, 0, 0}, s == Scenery::Night ? 0.25 : 0.12);
    cairo_set_source(cr, v.get());
    cairo_paint(cr);
    cairo_restore(cr);

    // A light frame.
    RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, inset * 1.2);
    cairo_stroke(cr);
}

void DrawScreenBackground(Surface& surface, Scenery s) {
    const int width = surface.width(), height = surface.height();
    cairo_t* cr = surface.cr();
    const Look look = LookOf(s);
    const double w = width, h = height;
    // The end point is moved right by 30% of the width, so the bands of colour run at a slant
    // instead of level.
    auto g = LinearGradient(0, 0, w * 0.3, h);
    AddStop(g.get(), 0, look.screenTop);
    AddStop(g.get(), 1, look.screenBottom);
    cairo_set_source(cr, g.get());
    cairo_paint(cr);
    // Large soft light spots.
    Dice dice(static_cast<std::uint32_t>(s) * 7 + 3);
    for (int k = 0; k < 14; ++k) {
        const double x = dice.Range(0, w), y = dice.Range(0, h);
        // Spots are sized by the shorter side, so they keep to the same scale on wide and tall
        // screens.
        const double r = std::min(w, h) * dice.Range(0.04, 0.16);
        auto spot = RadialGradient(x, y, 0, r);
        AddStop(spot.get(), 0, {1, 1, 1}, dice.Range(0.05, 0.12));
        AddStop(spot.get(), 1, {1, 1, 1}, 0);
        Glow(cr, spot.get(), x, y, r);
    }
}

void DrawHomeBackground(Surface& surface) {
    const int width = surface.width(), height = surface.height();
    cairo_t* cr = surface.cr();
    const double w = width, h = height;
    auto g = LinearGradient(0, 0, 0, h);
    AddStop(g.get(), 0, Hex(0x9fd8f5));
    AddStop(g.get(), 0.6, Hex(0xd8f1e0));
    AddStop(g.get(), 1, Hex(0x9fd68a));
    cairo_set_source(cr, g.get());
    cairo_paint(cr);
    // Reuses the meadow's sun, grass and flowers over this picture's own gradient, with a fixed
    // seed.
    Motif(cr, Scenery::Meadow, w, h, 5);
    // A separate Dice for the clouds, so changes inside Motif do not move them. They stay in the
    // top 5% to 35% of the height.
    Dice dice(9);
    for (int k = 0; k < 5; ++k)
        Cloud(cr, dice.Range(0, w), dice.Range(0.05, 0.35) * h, h * dice.Range(0.04, 0.07), 0.55);
}

void DrawCover(Surface& surface) {
    const int width = surface.width(), height = surface.height();
    cairo_t* cr = surface.cr();
    const double w = width, h = height;
    // The radius is half the diagonal, so the darkest colour is reached exactly in the corners:
    // about 551 for a 960 x 540 surface.
    auto g = RadialGradient(w / 2, h / 2, 0, std::hypot(w, h) / 2);
    AddStop(g.get(), 0, Hex(0x5b4a8a));
    AddStop(g.get(), 1, Hex(0x241a3c));
    cairo_set_source(cr, g.get());
    cairo_paint(cr);
}

}  // namespace art
