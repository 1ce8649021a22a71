/*
 * Paints the pieces of the user interface onto a Surface: cards, panels, buttons, icons, badges,
 * bars and the ad pictures. The drawers derive margins, radii and line widths from the picture's
 * size, so the proportions hold from small pictures to large ones. Shapes are layered back to
 * front, such as shadow, face, outline and highlight, because later paint covers earlier paint.
 * Cairo's path is not part of what save and restore keep; a plain fill, stroke or clip uses it up,
 * and the preserving calls leave it for the next step.
 */
#include "scenes/art/Panels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "services/AdNetworks.h"

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr Rgb kInk = Hex(0x2a2036);

// Yellow and black stripes around the edge, as every "Test ad" wears them.
void StripedEdge(cairo_t* cr, double w, double h, double band) {
    // The two rectangles under the even-odd rule leave only the frame between them as the clip, so
    // the yellow and the stripes can be painted across the whole picture and still show just at
    // the edge.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, band, band, w - 2 * band, h - 2 * band);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.98, 0.8, 0.1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    // Each stripe leans right by h on its way down, so the first has to start at -h to cover the
    // lower left corner. Stripes are 1.5 bands wide and repeat every 3, giving equal yellow and
    // black. band must be above 0, or the loop would not end.
    for (double x = -h; x < w + h; x += band * 3) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + band * 1.5, 0);
        cairo_line_to(cr, x + band * 1.5 + h, h);
        cairo_line_to(cr, x + h, h);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

void Disc(cairo_t* cr, double x, double y, double r) {
    // Starts a new sub-path so that a disc added to an existing path is not joined to it by a
    // line; several can share one fill.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Icons are drawn in a unit square from -1 to 1, y down, in white.
void DrawIcon(cairo_t* cr, Icon icon) {
    // Line widths are in the units of the square, so they scale with the icon, and the caller has
    // to set the transform first. Nothing set here is restored at the end.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.2);
    switch (icon) {
        case Icon::Play:
            cairo_move_to(cr, -0.45, -0.72);
            cairo_line_to(cr, 0.75, 0);
            cairo_line_to(cr, -0.45, 0.72);
            cairo_close_path(cr);
            // Stroking over the fill with round joins softens the corners and grows the shape by
            // half the line width, 0.08.
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 0.16);
            cairo_stroke(cr);
            break;
        case Icon::Star:
            for (int k = 0; k < 10; ++k) {
                // Ten points 36 degrees apart, starting straight up; even ones lie on the outer
                // radius and odd ones on the inner, which makes five tips.
                const double a = -kPi / 2 + k * kPi / 5;
                const double r = k % 2 == 0 ? 0.92 : 0.4;
                if (k == 0)
                    cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
                else
                    cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
            }
            cairo_close_path(cr);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 0.1);
            cairo_stroke(cr);
            break;
        case Icon::Pause:
            RoundedRect(cr, -0.6, -0.7, 0.42, 1.4, 0.12);
            RoundedRect(cr, 0.18, -0.7, 0.42, 1.4, 0.12);
            cairo_fill(cr);
            break;
        case Icon::Gear: {
            const int teeth = 8;
            for (int k = 0; k < teeth * 2; ++k) {
                // Sixteen arcs of 22.5 degrees alternate between tooth and gap radius. Cairo joins
                // each arc to the end of the previous one with a line, which forms the sides of
                // the teeth.
                const double a0 = k * kPi / teeth, a1 = (k + 1) * kPi / teeth;
                const double r = k % 2 == 0 ? 0.9 : 0.68;
                if (k == 0) cairo_move_to(cr, r * std::cos(a0), r * std::sin(a0));
                cairo_arc(cr, 0, 0, r, a0, a1);
            }
            cairo_close_path(cr);
            Disc(cr, 0, 0, 0.3);
            // Even-odd turns the inner disc into a hole. The rule goes back to winding afterwards
            // because it stays on the context and would affect shapes filled later.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        }
        case Icon::Bulb:
            // Angles grow clockwise because y points down: the arc runs from 144 degrees at the
            // lower left over the top to 396, which is 36 at the lower right.
            cairo_arc(cr, 0, -0.22, 0.6, kPi * 0.8, kPi * 2.2);
            cairo_line_to(cr, 0.25, 0.42);
            cairo_line_to(cr, -0.25, 0.42);
            cairo_close_path(cr);
            cairo_fill(cr);
            RoundedRect(cr, -0.28, 0.52, 0.56, 0.14, 0.05);
            RoundedRect(cr, -0.22, 0.74, 0.44, 0.14, 0.05);
            cairo_fill(cr);
            break;
        case Icon::Shuffle:
            cairo_set_line_width(cr, 0.18);
            cairo_move_to(cr, -0.85, -0.45);
            cairo_curve_to(cr, -0.2, -0.45, 0.0, 0.45, 0.55, 0.45);
            cairo_stroke(cr);
            cairo_move_to(cr, -0.85, 0.45);
            cairo_curve_to(cr, -0.2, 0.45, 0.0, -0.45, 0.55, -0.45);
            cairo_stroke(cr);
            for (double y : {-0.45, 0.45}) {
                cairo_move_to(cr, 0.45, y - 0.3);
                cairo_line_to(cr, 0.9, y);
                cairo_line_to(cr, 0.45, y + 0.3);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            break;
        case Icon::Home:
            cairo_move_to(cr, 0, -0.85);
            cairo_line_to(cr, 0.9, -0.05);
            cairo_line_to(cr, 0.62, -0.05);
            cairo_line_to(cr, 0.62, 0.8);
            cairo_line_to(cr, 0.18, 0.8);
            cairo_line_to(cr, 0.18, 0.3);
            cairo_line_to(cr, -0.18, 0.3);
            cairo_line_to(cr, -0.18, 0.8);
            cairo_line_to(cr, -0.62, 0.8);
            cairo_line_to(cr, -0.62, -0.05);
            cairo_line_to(cr, -0.9, -0.05);
            cairo_close_path(cr);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 0.08);
            cairo_stroke(cr);
            break;
        case Icon::Retry:
            cairo_set_line_width(cr, 0.2);
            // From -63 to 261 degrees, a sweep of 324 that leaves a gap of 36 near the top; the
            // arrowhead sits at the start of the arc.
            cairo_arc(cr, 0, 0.05, 0.62, -kPi * 0.35, kPi * 1.45);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.22, -0.95);
            cairo_line_to(cr, 0.72, -0.52);
            cairo_line_to(cr, 0.12, -0.3);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case Icon::Next:
            cairo_move_to(cr, -0.8, -0.65);
            cairo_line_to(cr, 0.2, 0);
            cairo_line_to(cr, -0.8, 0.65);
            cairo_close_path(cr);
            cairo_move_to(cr, -0.15, -0.65);
            cairo_line_to(cr, 0.85, 0);
            cairo_line_to(cr, -0.15, 0.65);
            cairo_close_path(cr);
            // Both triangles run in the same direction, so under the winding rule their overlap
            // between x = -0.15 and 0.2 stays filled.
            cairo_fill(cr);
            break;
        case Icon::Music:
            cairo_set_line_width(cr, 0.16);
            cairo_move_to(cr, -0.3, 0.55);
            cairo_line_to(cr, -0.3, -0.65);
            cairo_line_to(cr, 0.62, -0.85);
            cairo_line_to(cr, 0.62, 0.35);
            cairo_stroke(cr);
            Disc(cr, -0.52, 0.58, 0.26);
            Disc(cr, 0.4, 0.38, 0.26);
            cairo_fill(cr);
            break;
        case Icon::Sound:
            cairo_move_to(cr, -0.85, -0.3);
            cairo_line_to(cr, -0.45, -0.3);
            cairo_line_to(cr, 0.0, -0.75);
            cairo_line_to(cr, 0.0, 0.75);
            cairo_line_to(cr, -0.45, 0.3);
            cairo_line_to(cr, -0.85, 0.3);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_set_line_width(cr, 0.13);
            cairo_arc(cr, 0.05, 0, 0.4, -kPi / 4, kPi / 4);
            // Each wave is stroked before the next is begun; otherwise Cairo would join the two
            // arcs with a line.
            cairo_stroke(cr);
            cairo_arc(cr, 0.05, 0, 0.72, -kPi / 4, kPi / 4);
            cairo_stroke(cr);
            break;
        case Icon::Close:
            cairo_set_line_width(cr, 0.26);
            cairo_move_to(cr, -0.55, -0.55);
            cairo_line_to(cr, 0.55, 0.55);
            cairo_move_to(cr, 0.55, -0.55);
            cairo_line_to(cr, -0.55, 0.55);
            cairo_stroke(cr);
            break;
        case Icon::Video:
            RoundedRect(cr, -0.9, -0.6, 1.8, 1.2, 0.22);
            cairo_move_to(cr, -0.25, -0.32);
            cairo_line_to(cr, 0.38, 0);
            cairo_line_to(cr, -0.25, 0.32);
            cairo_close_path(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        case Icon::Check:
            cairo_set_line_width(cr, 0.26);
            cairo_move_to(cr, -0.62, 0.02);
            cairo_line_to(cr, -0.18, 0.48);
            cairo_line_to(cr, 0.66, -0.48);
            cairo_stroke(cr);
            break;
        case Icon::Exit:
            cairo_set_line_width(cr, 0.16);
            cairo_move_to(cr, 0.1, -0.85);
            cairo_line_to(cr, -0.75, -0.85);
            cairo_line_to(cr, -0.75, 0.85);
            cairo_line_to(cr, 0.1, 0.85);
            cairo_stroke(cr);
            cairo_move_to(cr, -0.25, 0);
            cairo_line_to(cr, 0.6, 0);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.45, -0.35);
            cairo_line_to(cr, 0.92, 0);
            cairo_line_to(cr, 0.45, 0.35);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case Icon::NoSignal:
            cairo_set_line_width(cr, 0.15);
            for (double r : {0.3, 0.6, 0.9}) {
                cairo_arc(cr, 0, 0.55, r, -kPi * 0.78, -kPi * 0.22);
                cairo_stroke(cr);
            }
            Disc(cr, 0, 0.55, 0.12);
            cairo_fill(cr);
            // The slash is drawn last to lie over the waves, and leaves its red as the context's
            // source colour.
            cairo_set_source_rgb(cr, 1, 0.45, 0.4);
            cairo_set_line_width(cr, 0.16);
            cairo_move_to(cr, -0.8, -0.75);
            cairo_line_to(cr, 0.8, 0.75);
            cairo_stroke(cr);
            break;
    }
}

}  // namespace

const char* NameOf(Icon icon) {
    // Indexed by the enum's value, so the order must match Icon exactly. The size comes from
    // kIcons, which counts up to NoSignal: an icon added before it without a name here would leave
    // a null entry at the end.
    static constexpr const char* kNames[kIcons] = {
        "play", "star",  "pause", "gear",  "bulb",  "shuffle", "home", "retry",
        "next", "music", "sound", "close", "video", "check",   "exit", "no-signal"};
    return kNames[static_cast<int>(icon)];
}

// The card sits 0.4 pad above the middle to make room for its shadow, which is moved down by as
// much. A 500 x 400 picture gives pad 16, radius 32 and a card of 468 x 368 at (16, 9.6); the
// shadow spreads 12.8 and ends 3.2 short of the edges. A headerHeight of 0 leaves out the band.
void DrawCard(Surface& s, int headerHeight, Rgb header) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    const double w = width, h = height;
    const double pad = std::min(w, h) * 0.04;
    const double r = std::min(w, h) * 0.08;
    const double x = pad, y = pad * 0.6, cw = w - 2 * pad, ch = h - 2 * pad;
    cairo_save(cr);
    cairo_translate(cr, 0, pad * 0.4);
    SoftShadow(cr, x, y, cw, ch, r, pad * 0.8, 0.45);
    cairo_restore(cr);

    cairo_save(cr);
    // Clipping to the card lets the face be painted everywhere and the band be a plain rectangle,
    // while both still get the rounded corners.
    RoundedRect(cr, x, y, cw, ch, r);
    cairo_clip(cr);
    auto face = LinearGradient(0, y, 0, y + ch);
    AddStop(face.get(), 0, Hex(0xfffcf4));
    AddStop(face.get(), 1, Hex(0xf2e9d8));
    cairo_set_source(cr, face.get());
    cairo_paint(cr);
    if (headerHeight > 0) {
        auto band = LinearGradient(0, y, 0, y + headerHeight);
        AddStop(band.get(), 0, Lighter(header, 0.15));
        AddStop(band.get(), 1, Darker(header, 0.1));
        cairo_set_source(cr, band.get());
        cairo_rectangle(cr, 0, 0, w, y + headerHeight);
        cairo_fill(cr);
        // A faint row of wing shapes along the band, the game's own mark.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
        for (double cx = x + headerHeight * 0.6; cx < x + cw; cx += headerHeight * 1.3) {
            const double cy = y + headerHeight * 0.5;
            const double k = headerHeight * 0.22;
            for (double side : {-1.0, 1.0}) {
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                // A side of -1 mirrors the wing about its body. The path keeps its points as they
                // were transformed when added, so it can be filled after the transform is
                // restored.
                cairo_scale(cr, side * k, k);
                cairo_move_to(cr, 0, 0);
                cairo_curve_to(cr, 0.6, -1.6, 2.0, -1.2, 1.4, 0.1);
                cairo_curve_to(cr, 1.8, 1.2, 0.6, 1.6, 0, 0.2);
                cairo_close_path(cr);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        }
    }
    cairo_restore(cr);

    // The clip used up the earlier path, so it is built again. It is stroked after the restore
    // because the clip would have cut off the outer half of the line.
    RoundedRect(cr, x, y, cw, ch, r);
    SetColor(cr, Hex(0xb9a88c));
    cairo_set_line_width(cr, std::max(1.5, pad * 0.12));
    cairo_stroke(cr);
    // The inner highlight runs below the band only; a thin shade marks where the band ends.
    cairo_save(cr);
    // Without a header this starts at the card's top and the whole highlight shows.
    cairo_rectangle(cr, 0, y + headerHeight, w, h);
    cairo_clip(cr);
    RoundedRect(cr, x + pad * 0.35, y + pad * 0.35, cw - pad * 0.7, ch - pad * 0.7, r * 0.8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, std::max(1.0, pad * 0.08));
    cairo_stroke(cr);
    cairo_restore(cr);
    if (headerHeight > 0) {
        cairo_rectangle(cr, x, y + headerHeight, cw, std::max(1.5, pad * 0.1));
        SetColor(cr, Darker(header, 0.35), 0.6);
        cairo_fill(cr);
    }
}

// The outline is centred on a path inset by its own width, so it is not cut off at the picture's
// edge. On a 400 x 400 picture the line is 3.2 and the radius 36. alpha applies to the face only;
// the outline keeps its own.
void DrawPanel(Surface& s, Rgb face, double alpha) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    const double w = width, h = height;
    const double r = std::min(w, h) * 0.09;
    const double line = std::max(2.0, std::min(w, h) * 0.008);
    RoundedRect(cr, line, line, w - 2 * line, h - 2 * line, r);
    auto g = LinearGradient(0, 0, 0, h);
    AddStop(g.get(), 0, Lighter(face, 0.08), alpha);
    AddStop(g.get(), 1, Darker(face, 0.08), alpha);
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

// The same shape is drawn twice, a dark copy lower by lip and the lighter face over it, so a strip
// of the dark one shows as the button's thickness. At 300 x 100, pad is 5 and lip 7: the face runs
// from y = 3 to 86 and the dark copy from 10 to 93.
void DrawButton(Surface& s, Tone tone) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    const Rgb c = ColourOf(tone);
    const double w = width, h = height;
    const double pad = std::max(2.0, h * 0.05);
    const double lip = h * 0.07;  // the darker edge under the face
    const double r = std::min(h * 0.3, w * 0.3);
    const double x = pad, y = pad * 0.6, bw = w - 2 * pad, bh = h - 2 * pad - lip;

    cairo_save(cr);
    cairo_translate(cr, 0, lip * 0.6);
    SoftShadow(cr, x, y + lip, bw, bh, r, pad * 0.7, 0.35);
    cairo_restore(cr);
    RoundedRect(cr, x, y + lip, bw, bh, r);
    SetColor(cr, Darker(c, 0.35));
    cairo_fill(cr);

    RoundedRect(cr, x, y, bw, bh, r);
    auto g = LinearGradient(0, y, 0, y + bh);
    AddStop(g.get(), 0, Lighter(c, 0.22));
    AddStop(g.get(), 1, Darker(c, 0.08));
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    SetColor(cr, Darker(c, 0.45));
    cairo_set_line_width(cr, std::max(1.5, h * 0.02));
    cairo_stroke(cr);
    // The shine along the top.
    RoundedRect(cr, x + r * 0.5, y + bh * 0.08, bw - r, bh * 0.34, r * 0.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
}

// Moves the origin to the centre and scales so that the icon's square covers 90 percent of size:
// at 64 a unit is 28.8 pixels and the shadow is shifted by 1.6. It expects an untouched transform
// and leaves it changed, so each surface takes one icon.
void DrawIconPicture(Surface& s, Icon icon, int size) {
    cairo_t* cr = s.cr();
    cairo_translate(cr, size / 2.0, size / 2.0);
    // A soft dark edge under the white keeps the icon readable on any colour.
    cairo_save(cr);
    cairo_translate(cr, 0, size * 0.025);
    cairo_scale(cr, size * 0.45, size * 0.45);
    // DrawIcon picks its own colours, so the shadow cannot just be drawn in black. The icon goes
    // into a group whose alpha alone masks the dark paint, which also keeps overlapping parts from
    // darkening twice.
    cairo_push_group(cr);
    DrawIcon(cr, icon);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_mask(cr, shape);
    // Popping the group hands over a reference that has to be released here.
    cairo_pattern_destroy(shape);
    cairo_restore(cr);
    cairo_scale(cr, size * 0.45, size * 0.45);
    DrawIcon(cr, icon);
}

// Ring and shadow both fit inside the picture: at size 100 the disc has radius 44, the ring
// reaches 47.5 from the centre and the shadow ends at y = 97.
void DrawBadge(Surface& s, int size, Rgb face) {
    cairo_t* cr = s.cr();
    const double c = size / 2.0, r = size * 0.44;
    Disc(cr, c, c + size * 0.03, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    Disc(cr, c, c, r);
    auto g = LinearGradient(0, c - r, 0, c + r);
    AddStop(g.get(), 0, Lighter(face, 0.2));
    AddStop(g.get(), 1, Darker(face, 0.1));
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.07);
    cairo_stroke(cr);
}

void DrawBarTrack(Surface& s) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    const double w = width, h = height, line = std::max(1.5, h * 0.08);
    // On a bar wider than tall, h / 2 is more than the inset shape allows, so RoundedRect cuts it
    // down and the ends become half circles.
    RoundedRect(cr, line, line, w - 2 * line, h - 2 * line, h / 2);
    auto g = LinearGradient(0, 0, 0, h);
    AddStop(g.get(), 0, Hex(0x2a2036), 0.55);
    AddStop(g.get(), 1, Hex(0x2a2036), 0.35);
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

void DrawBarFill(Surface& s, Rgb from, Rgb to) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    // The inset is wider than the track's outline: at height 40 it is 6.4 while the outline ends
    // 4.8 in, so a fill laid over a track of the same size leaves 1.6 between them.
    const double w = width, h = height, inset = std::max(2.0, h * 0.16);
    RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, (h - 2 * inset) / 2);
    auto g = LinearGradient(0, 0, w, 0);
    AddStop(g.get(), 0, from);
    AddStop(g.get(), 1, to);
    cairo_set_source(cr, g.get());
    cairo_fill(cr);
    RoundedRect(cr, inset * 1.6, inset * 1.2, w - 3.2 * inset, (h - 2 * inset) * 0.35,
                (h - 2 * inset) * 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

void DrawGlowFrame(Surface& s, int size) {
    cairo_t* cr = s.cr();
    const double w = size;
    // Soft outer glow, then a crisp ring.
    for (int k = 6; k >= 1; --k) {
        // The strokes are wider than the steps between them, so their faint white overlaps and
        // builds up. At size 100 the outermost path lies 2.8 from the edge and its stroke ends at
        // 1.3, still inside the picture.
        const double grow = w * 0.012 * k;
        RoundedRect(cr, w * 0.1 - grow, w * 0.1 - grow, w * 0.8 + 2 * grow, w * 0.8 + 2 * grow,
                    w * 0.16 + grow);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
        cairo_set_line_width(cr, w * 0.03);
        cairo_stroke(cr);
    }
    RoundedRect(cr, w * 0.1, w * 0.1, w * 0.8, w * 0.8, w * 0.16);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, w * 0.05);
    cairo_stroke(cr);
}

void DrawAdFrame(Surface& s) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    const double w = width, h = height;
    // The lower limit keeps the stripes visible on small pictures and the band above 0, which
    // StripedEdge needs.
    const double band = std::max(4.0, std::min(w, h) * 0.035);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    StripedEdge(cr, w, h, band);
}

Rgb AdTint(char network) {
    // A lookup that finds nothing gives null, and a neutral grey is used then.
    const services::AdNetwork* n = services::FindAdNetwork(network);
    return Hex(n ? n->tint : 0x6b6b6b);
}

void DrawAdScreen(Surface& s, Rgb tint) {
    const int width = s.width(), height = s.height();
    cairo_t* cr = s.cr();
    const double w = width, h = height;
    auto g = LinearGradient(0, 0, w, h);
    AddStop(g.get(), 0, Lighter(tint, 0.15));
    AddStop(g.get(), 1, Darker(tint, 0.35));
    cairo_set_source(cr, g.get());
    cairo_paint(cr);
    // Faint diagonal stripes, as wide on a tall screen as on a wide one.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
    const double stripe = std::max(8.0, std::min(w, h) * 0.04);
    // These stripes lean right on their way up, against those of the edge, and start at -h so that
    // the top left corner is covered.
    for (double x = -h; x < w; x += stripe * 2) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + stripe, h);
        cairo_line_to(cr, x + stripe + h, 0);
        cairo_line_to(cr, x + h, 0);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    const double band = std::max(4.0, std::min(w, h) * 0.018);
    // The edge comes last so that the faint stripes do not show over it.
    StripedEdge(cr, w, h, band);
}

void DrawCheckBox(Surface& s, int size) {
    cairo_t* cr = s.cr();
    // At size 40 the line is 2.8 and its outer side stays 1.4 inside the picture. Only the empty
    // box is drawn, without a tick.
    const double w = size, line = w * 0.07;
    RoundedRect(cr, line, line, w - 2 * line, w - 2 * line, w * 0.18);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

}  // namespace art
