/*
 * Turns a picture number into a butterfly and draws it with Cairo, alone or on a tile card.
 * DesignOf picks outline, pattern and proportions; DrawButterfly bends a table of polar wing
 * points to those proportions, converts them to x and y, scales the result to fit and paints the
 * wings before the body. Both sides come from the same right-hand wings, drawn once as they are
 * and once mirrored. Wing and body sizes are in butterfly units with y downwards, and the callers'
 * transforms turn them into pixels. The patterns rely on the clip set by DrawWing and paint well
 * past the wing's edge.
 */
#include "scenes/art/Butterflies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "scenes/art/Paint.h"

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;
double Rad(double degrees) {
    return degrees * kPi / 180.0;
}

// Ground, marks and a third colour for eyes and dots. Marks differ from the ground in
// lightness as well as hue, so the patterns survive a grey-scale view.
struct Palette {
    // A pattern may put accent on mark or straight on ground, so a new palette needs accent to
    // stand out from both.
    Rgb ground, mark, accent;
};

// The first twelve (the smallest boards draw only from them) spread over the whole wheel and
// alternate light and dark grounds.
constexpr std::array<Palette, 24> kPalettes{{
    {Hex(0xf6c431), Hex(0x2b2118), Hex(0xfffbea)},  // sunflower
    {Hex(0x3f8fd8), Hex(0x14224a), Hex(0xe8f6ff)},  // cornflower
    {Hex(0xef7d22), Hex(0x2a1510), Hex(0xfff0d0)},  // monarch
    {Hex(0x7b4bb8), Hex(0xf1e2ff), Hex(0x2a1446)},  // violet
    {Hex(0x61bb5a), Hex(0x12361b), Hex(0xf0ffc0)},  // leaf
    {Hex(0xcf3045), Hex(0xffe0e0), Hex(0x360b12)},  // crimson
    {Hex(0xf3efe4), Hex(0x34343c), Hex(0xf0b000)},  // cabbage white
    {Hex(0x1f9d96), Hex(0x06302f), Hex(0xc8fff8)},  // teal
    {Hex(0xf48fb6), Hex(0x5a1433), Hex(0xffffff)},  // rose
    {Hex(0x7e5128), Hex(0xf6d49a), Hex(0x26150a)},  // bark
    {Hex(0xc9e04a), Hex(0x37440a), Hex(0xff6a1a)},  // lime
    {Hex(0x22399c), Hex(0x9cd4ff), Hex(0xffd23f)},  // midnight blue
    {Hex(0xf8b68a), Hex(0x6e3210), Hex(0xffffff)},  // peach
    {Hex(0xb5157f), Hex(0xffd6f0), Hex(0x3c0628)},  // magenta
    {Hex(0x687688), Hex(0xf4f4f4), Hex(0xe8505b)},  // slate
    {Hex(0xdaa506), Hex(0x432800), Hex(0xfff6c8)},  // gold
    {Hex(0x9de4c4), Hex(0x185440), Hex(0xffffff)},  // mint
    {Hex(0x38288a), Hex(0xf7a830), Hex(0xfff2d8)},  // indigo
    {Hex(0xff6b55), Hex(0x2d1722), Hex(0xfff0c0)},  // coral
    {Hex(0x10b0d6), Hex(0x042060), Hex(0xffffff)},  // turquoise
    {Hex(0xcbb8ff), Hex(0x43366e), Hex(0xfff7a0)},  // lavender
    {Hex(0xb0432a), Hex(0xffd7a6), Hex(0x2e0c05)},  // rust
    {Hex(0x2a2a33), Hex(0xf4dc48), Hex(0xff5a5a)},  // soot
    {Hex(0xdcefff), Hex(0x2b5f8e), Hex(0xff9f1c)},  // ice
}};

// Shared by the wing outlines, antennae, head and body whatever the palette, so even a pale ground
// keeps a dark edge.
constexpr Rgb kInk = Hex(0x231a2a);

// A wing as points around its root: (angle in degrees, 0 pointing away from the body and 90
// down; distance from the root).
struct Polar {
    double degrees, radius;
};

// The tables list points by rising angle, from beside the body above the wing, out round the tip
// and back to the body below. Keep that order: the outline is joined up in sequence and would
// cross itself otherwise.
struct WingShape {
    Point root;
    std::vector<Polar> points;
};

// The scalloped flag holds for both wings of the butterfly.
struct Shape {
    WingShape fore, hind;
    bool scalloped = false;
};

// Proportions of one butterfly: the six of an outline differ in span, tip angle and hindwing.
struct Proportions {
    // span scales the forewing and, at half strength, the hindwing. tip is degrees of swing per
    // unit of radius beyond 0.5, negative being upwards. hind scales the hindwing alone, and tail
    // is read only by the swallowtail outline.
    double span, tip, hind, tail;
};

// Starts from one of six fixed sets, chosen by variant, then adjusts it by how many full runs of
// 24 the index has passed.
Proportions ProportionsOf(int variant, int index) {
    // Spread apart in every respect at once, so no two of an outline come out alike.
    constexpr std::array<Proportions, 6> kSix{{
        {0.88, -20, 1.22, 0.5},
        {1.10, 18, 0.80, 1.4},
        {1.02, -20, 0.80, 1.0},
        {0.90, 18, 1.16, 0.8},
        {1.10, -4, 1.06, 0.5},
        {0.86, 2, 0.90, 1.4},
    }};
    Proportions p = kSix[static_cast<std::size_t>(variant) % kSix.size()];
    // Past the first 24 the same combinations come again; nudge them apart.
    const int round = index / kButterflies;
    // Index 24 has variant 0 and round 1: its span becomes 0.88 * 0.98 = 0.862 and its hind 1.22 *
    // 1.03 = 1.257, so it differs slightly from index 0.
    if (round > 0) {
        p.span *= 1 - 0.02 * round;
        p.hind *= 1 + 0.03 * round;
    }
    return p;
}

// Picks the point table of the outline, then applies the proportions to it in place. The tables
// hold the neutral shape; the loops after the switch are shared by the four outlines.
Shape ShapeOf(Outline outline, const Proportions& p) {
    const Point foreRoot{0.05, -0.08};
    const Point hindRoot{0.05, 0.05};
    Shape s;
    s.fore.root = foreRoot;
    s.hind.root = hindRoot;
    switch (outline) {
        case Outline::Rounded:
            s.fore.points = {{-170, 0.05}, {-122, 0.24}, {-96, 0.52}, {-72, 0.80}, {-50, 0.93},
                             {-28, 0.90},  {-6, 0.72},   {16, 0.46},  {46, 0.20},  {100, 0.06}};
            s.hind.points = {{-130, 0.05}, {-64, 0.24}, {-22, 0.56}, {8, 0.70},  {38, 0.70},
                             {66, 0.60},   {96, 0.40},  {138, 0.12}, {180, 0.05}};
            break;
        case Outline::Swallowtail:
            s.fore.points = {{-170, 0.05}, {-118, 0.25}, {-92, 0.56}, {-64, 0.92}, {-47, 1.04},
                             {-36, 0.96},  {-16, 0.70},  {10, 0.46},  {44, 0.18},  {100, 0.06}};
            // The two points at 77 and 81 degrees form the tail. With tail 1.4 the longer one
            // reaches 0.62 + 0.28 = 0.90, with 0.5 only 0.72, before the hindwing scaling below is
            // applied on top.
            s.hind.points = {{-130, 0.05},
                             {-64, 0.22},
                             {-22, 0.50},
                             {6, 0.60},
                             {34, 0.60},
                             {56, 0.54},
                             {70, 0.58},
                             {77, 0.62 + 0.2 * p.tail},
                             {81, 0.60 + 0.2 * p.tail},
                             {87, 0.50},
                             {104, 0.34},
                             {140, 0.11},
                             {180, 0.05}};
            break;
        case Outline::LongForewing:
            s.fore.points = {{-170, 0.05}, {-122, 0.16}, {-84, 0.34}, {-50, 0.68}, {-32, 1.04},
                             {-22, 1.02},  {-10, 0.72},  {12, 0.36},  {48, 0.15},  {100, 0.05}};
            s.hind.points = {{-130, 0.05}, {-64, 0.20}, {-22, 0.44}, {12, 0.52}, {42, 0.50},
                             {72, 0.42},   {102, 0.27}, {146, 0.08}, {180, 0.05}};
            break;
        case Outline::Scalloped:
            s.fore.points = {{-170, 0.05}, {-122, 0.26}, {-96, 0.56}, {-72, 0.86}, {-48, 0.94},
                             {-22, 0.86},  {4, 0.70},    {28, 0.44},  {58, 0.19},  {110, 0.06}};
            s.hind.points = {{-130, 0.05}, {-64, 0.26}, {-22, 0.60}, {12, 0.74}, {42, 0.72},
                             {72, 0.62},   {102, 0.42}, {142, 0.11}, {180, 0.05}};
            s.scalloped = true;
            break;
    }
    for (Polar& q : s.fore.points) {
        // Scale first, because the swing below is measured on the scaled radius. For the rounded
        // point {-50, 0.93} with span 1.10 and tip 18, the radius becomes 1.023 and the angle -50
        // + 18 * 0.523 = -40.6, a lower tip.
        q.radius *= p.span;
        // The tip swings up or out; points near the body stay.
        if (q.radius > 0.5) q.degrees += p.tip * (q.radius - 0.5);
    }
    // The hindwing follows half of the forewing's change in span, so the two stay in proportion.
    // Span 0.88 and hind 1.22 give a factor of 1.22 * 0.94 = 1.147.
    for (Polar& q : s.hind.points) q.radius *= p.hind * (0.5 + 0.5 * p.span);
    return s;
}

// Converts a wing's polar points to x and y around its root, keeping their order. For scalloped
// wings it adds three points to each gap whose two ends both lie beyond 0.4, which leaves the part
// near the body smooth.
std::vector<Point> PointsOf(const WingShape& wing, bool scalloped) {
    std::vector<Point> out;
    auto at = [&](double degrees, double radius) {
        return Point{wing.root.x + radius * std::cos(Rad(degrees)),
                     wing.root.y + radius * std::sin(Rad(degrees))};
    };
    const std::size_t n = wing.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Polar& a = wing.points[i];
        out.push_back(at(a.degrees, a.radius));
        // The last point has no successor in the table, so it gets no scallop; this also keeps
        // points[i + 1] in range.
        if (!scalloped || i + 1 == n) continue;
        const Polar& b = wing.points[i + 1];
        // A notch between two outer points, with round arcs either side, makes the scallop.
        if (a.radius > 0.4 && b.radius > 0.4) {
            // Takes the angle and radius a fraction t of the way from a to b, then multiplies the
            // radius by depth. Between {-96, 0.56} and {-72, 0.86} the notch at 0.5 lies at -84
            // degrees and 0.71 * 0.87 = 0.618.
            auto between = [&](double t, double depth) {
                out.push_back(at(a.degrees + (b.degrees - a.degrees) * t,
                                 (a.radius + (b.radius - a.radius) * t) * depth));
            };
            between(0.3, 1.03);
            between(0.5, 0.87);
            between(0.7, 1.03);
        }
    }
    return out;
}

// The point of a wing farthest from its root, and that distance.
Point FarthestOf(const std::vector<Point>& pts, Point root, double* distance) {
    // An empty list gives the root and distance 0. Of several equally far points the first is
    // kept, and distance may be null.
    Point best = root;
    double d = 0;
    for (const Point& q : pts) {
        const double e = std::hypot(q.x - root.x, q.y - root.y);
        if (e > d) {
            d = e;
            best = q;
        }
    }
    if (distance) *distance = d;
    return best;
}

Point Along(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Fills at once and leaves its colour as the current source. The new sub-path stops Cairo from
// drawing a line from an earlier current point to the start of the arc.
void Circle(cairo_t* cr, Point c, double r, Rgb color, double alpha = 1) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
    SetColor(cr, color, alpha);
    cairo_fill(cr);
}

// One wing, seen from above on the right side; the caller mirrors it for the left.
struct Wing {
    // Holds the final points, scallops included. length is the distance from root to tip, and the
    // patterns size themselves by it, so they grow and shrink with the wing.
    std::vector<Point> outline;
    Point root;
    Point tip;  // farthest point
    double length;
    bool fore;
};

// Paints without a path of its own, so the wing must already be the clip. Darkest at the root,
// plain ground colour just short of halfway, lighter towards the edge; the 1.05 puts the last stop
// just beyond the tip.
void FillGround(cairo_t* cr, const Wing& w, Rgb ground) {
    auto g = RadialGradient(w.root.x, w.root.y, 0.02, w.length * 1.05);
    AddStop(g.get(), 0, Darker(ground, 0.28));
    AddStop(g.get(), 0.45, ground);
    AddStop(g.get(), 1, Lighter(ground, 0.12));
    cairo_set_source(cr, g.get());
    cairo_paint(cr);
}

// Discs are laid over each other from large to small, so their order makes the rings. The small
// highlight sits up and towards the body, on both sides once mirrored.
void Eyespot(cairo_t* cr, Point c, double r, const Palette& p) {
    Circle(cr, c, r, p.mark);
    Circle(cr, c, r * 0.78, p.accent);
    Circle(cr, c, r * 0.52, p.mark);
    Circle(cr, {c.x - r * 0.16, c.y - r * 0.16}, r * 0.17, {1, 1, 1}, 0.9);
}

// Paints the pattern over a wing's ground; the wing is the clip.
void PaintPattern(cairo_t* cr, const Wing& w, const ButterflyDesign& d, const Palette& p) {
    const Point mid = Along(w.root, w.tip, 0.55);
    const double L = w.length;
    // The seed depends on the picture and on fore or hind, but not on the side. The mirrored pass
    // therefore starts from the same seed, which keeps left and right spots matching, and a
    // picture looks the same whenever it is drawn.
    Dice dice(static_cast<std::uint32_t>(d.index * 31 + (w.fore ? 7 : 3)));
    switch (d.pattern) {
        case Pattern::Eyespots: {
            if (w.fore) {
                Eyespot(cr, Along(w.root, w.tip, 0.68), L * 0.17, p);
            } else {
                Eyespot(cr, Along(w.root, w.tip, 0.52), L * 0.27, p);
            }
            break;
        }
        case Pattern::Bands: {
            // A broad band across the wing, square to its length, and a dark tip.
            const double angle = std::atan2(w.tip.y - w.root.y, w.tip.x - w.root.x);
            // With the origin at the root and x pointing to the tip, the bands become plain
            // rectangles. They run from -2 to 2 across, far wider than a wing, and the clip trims
            // them.
            cairo_save(cr);
            cairo_translate(cr, w.root.x, w.root.y);
            cairo_rotate(cr, angle);
            SetColor(cr, p.mark);
            // On the forewing the broad band covers 0.50 to 0.72 of the length, the thin light one
            // 0.74 to 0.79, and the tip is dark from 0.86. On the hindwing the two bands start
            // 0.10 nearer the root.
            const double at = w.fore ? 0.50 : 0.40;
            cairo_rectangle(cr, L * at, -2, L * 0.22, 4);
            cairo_fill(cr);
            cairo_rectangle(cr, L * 0.86, -2, L, 4);
            cairo_fill(cr);
            SetColor(cr, p.accent, 0.85);
            cairo_rectangle(cr, L * (at + 0.24), -2, L * 0.05, 4);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        }
        case Pattern::Spots: {
            const int count = w.fore ? 6 : 4;
            for (int k = 0; k < count; ++k) {
                // The dice are read in a fixed order: along the wing, sideways, then size.
                // Changing that order or adding a read moves the spots of existing pictures.
                const double t = 0.35 + 0.55 * dice.Next();
                const double side = dice.Range(-0.32, 0.32) * L;
                const double angle = std::atan2(w.tip.y - w.root.y, w.tip.x - w.root.x);
                // Turns the pair (distance along the wing, offset sideways) from the root-to-tip
                // axis into x and y.
                const Point c{w.root.x + std::cos(angle) * t * L - std::sin(angle) * side,
                              w.root.y + std::sin(angle) * t * L + std::cos(angle) * side};
                const double r = L * dice.Range(0.07, 0.12);
                Circle(cr, c, r, p.mark);
                if (k % 2 == 0) Circle(cr, c, r * 0.45, p.accent);
            }
            break;
        }
        case Pattern::Veins: {
            // Dark veins fanning out from the root, and a dark margin.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            SetColor(cr, p.mark);
            const double base = std::atan2(w.tip.y - w.root.y, w.tip.x - w.root.x);
            // Seven veins 0.28 radians apart, so the outermost lie 0.84 radians either side of the
            // line to the tip. They end at 1.3 lengths, beyond the wing, so that the clip and not
            // a round cap ends them.
            for (int k = -3; k <= 3; ++k) {
                const double a = base + k * 0.28;
                cairo_move_to(cr, w.root.x, w.root.y);
                cairo_curve_to(cr, w.root.x + std::cos(a - 0.1) * L * 0.4,
                               w.root.y + std::sin(a - 0.1) * L * 0.4,
                               w.root.x + std::cos(a) * L * 0.8, w.root.y + std::sin(a) * L * 0.8,
                               w.root.x + std::cos(a + 0.05) * L * 1.3,
                               w.root.y + std::sin(a + 0.05) * L * 1.3);
                cairo_set_line_width(cr, L * 0.045);
                cairo_stroke(cr);
            }
            SmoothClosedPath(cr, w.outline);
            // The stroke is centred on the outline and the clip hides its outer half, so the
            // visible margin is 0.10 of the length.
            cairo_set_line_width(cr, L * 0.20);
            cairo_stroke(cr);
            break;
        }
        case Pattern::SplitColours: {
            // The outer part of the forewing and the inner part of the hindwing in the marks'
            // colour, with a thin light seam between.
            const double r = L * (w.fore ? 0.58 : 0.50);
            cairo_new_sub_path(cr);
            cairo_arc(cr, w.root.x, w.root.y, r, 0, 2 * kPi);
            if (w.fore) {
                SetColor(cr, p.mark);
                // With the even-odd rule, the disc inside the large rectangle counts as a hole, so
                // everything outside the disc is filled. The rectangle must stay larger than both
                // disc and wing. The hindwing fills the disc itself.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_rectangle(cr, -3, -3, 6, 6);
                cairo_fill(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            } else {
                SetColor(cr, p.mark);
                cairo_fill(cr);
            }
            // The fill used up the path, so the circle is made again for the seam, which straddles
            // the border between the two colours.
            cairo_new_sub_path(cr);
            cairo_arc(cr, w.root.x, w.root.y, r, 0, 2 * kPi);
            SetColor(cr, p.accent);
            cairo_set_line_width(cr, L * 0.05);
            cairo_stroke(cr);
            break;
        }
        case Pattern::EdgeDots: {
            // A dark margin with a row of light dots inside it.
            SmoothClosedPath(cr, w.outline);
            SetColor(cr, p.mark);
            // Half of this stroke is clipped away, leaving a margin 0.17 of the length wide. The
            // dots, set 0.09 inwards with radius 0.045, fit inside it.
            cairo_set_line_width(cr, L * 0.34);
            cairo_stroke(cr);
            const std::size_t n = w.outline.size();
            for (std::size_t k = 0; k < n; ++k) {
                const Point& q = w.outline[k];
                const double e = std::hypot(q.x - w.root.x, q.y - w.root.y);
                // Skips points near the body, and keeps e well above zero for the division below.
                if (e < L * 0.45) continue;
                // The fraction moves the dot 0.09 lengths from the edge towards the root. With L =
                // 1 and e = 0.9 it is 0.9, so the dot lies at 0.81.
                Circle(cr, Along(w.root, q, 1 - (L * 0.09) / e), L * 0.045, p.accent);
                // The index wraps so that the last point pairs with the first. A smaller dot goes
                // halfway to the next point if that spot is also far enough out.
                const Point& q2 = w.outline[(k + 1) % n];
                const Point between = Along(q, q2, 0.5);
                const double e2 = std::hypot(between.x - w.root.x, between.y - w.root.y);
                if (e2 > L * 0.45)
                    Circle(cr, Along(w.root, between, 1 - (L * 0.09) / e2), L * 0.035, p.accent);
            }
            break;
        }
    }
    (void)mid;
}

// Ground and pattern are painted inside the clip, the outline after it is lifted.
void DrawWing(cairo_t* cr, const Wing& w, const ButterflyDesign& d, const Palette& p) {
    cairo_save(cr);
    SmoothClosedPath(cr, w.outline);
    cairo_clip(cr);
    FillGround(cr, w, p.ground);
    PaintPattern(cr, w, d, p);
    // Removes the clip and undoes the colours, caps and widths the pattern set. The outline must
    // come after this, or its outer half would be cut off; its path is built again because
    // clipping consumed it.
    cairo_restore(cr);

    SmoothClosedPath(cr, w.outline);
    SetColor(cr, kInk, 0.95);
    cairo_set_line_width(cr, 0.036);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Drawn last and unmirrored, over the inner ends of the wings. The antennae reach 0.30 sideways
// and 0.88 up, which the starting limits in DrawButterfly allow for.
void DrawBody(cairo_t* cr, const Palette& p) {
    // Antennae with knobs.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 0.03);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, side * 0.02, -0.36);
        cairo_curve_to(cr, side * 0.06, -0.56, side * 0.16, -0.72, side * 0.26, -0.84);
        cairo_stroke(cr);
        Circle(cr, {side * 0.26, -0.84}, 0.04, kInk);
    }
    // Head, thorax and abdomen.
    Circle(cr, {0, -0.34}, 0.065, kInk);
    // An ellipse is a unit circle under an uneven scale. Restoring before the fill keeps the path
    // where it was laid, since Cairo does not save paths with the state, and brings back plain
    // units for the colour; the abdomen's gradient below depends on that.
    cairo_save(cr);
    cairo_translate(cr, 0, -0.14);
    cairo_scale(cr, 0.085, 0.17);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColor(cr, kInk);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, 0.22);
    cairo_scale(cr, 0.06, 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    auto g = LinearGradient(-0.06, 0, 0.06, 0);
    AddStop(g.get(), 0, kInk);
    AddStop(g.get(), 0.5, Mix(kInk, p.ground, 0.35));
    AddStop(g.get(), 1, kInk);
    cairo_set_source(cr, g.get());
    cairo_fill(cr);
}

}  // namespace

// Works for whatever index it is given: negative ones count as 0. Index 7 gets pattern 7 % 6 = 1
// (bands) and outline (7 + 1) % 4 = 0 (rounded); 0 and 4 were rounded before it, so its variant is
// 2. The returned index stays unwrapped, because ProportionsOf needs the round.
ButterflyDesign DesignOf(int index) {
    const int i = std::max(0, index);
    const int k = i % kButterflies;
    // Pattern runs fastest; each run of six shifts the outline by one, so every outline meets
    // every pattern exactly once in 24, and the first twelve already use all four outlines.
    const int pattern = k % kPatterns;
    auto outlineOf = [](int n) { return (n + n / kPatterns) % kOutlines; };
    const int outline = outlineOf(k);
    // The six of an outline take its six proportions in turn.
    int variant = 0;
    // Counts the earlier pictures with the same outline. Each outline occurs six times in 24, so
    // the result stays within 0 to 5.
    for (int n = 0; n < k; ++n)
        if (outlineOf(n) == outline) ++variant;
    return {static_cast<Outline>(outline), static_cast<Pattern>(pattern), variant, i};
}

const char* NameOf(Outline outline) {
    switch (outline) {
        case Outline::Rounded:
            return "rounded";
        case Outline::Swallowtail:
            return "swallowtail";
        case Outline::LongForewing:
            return "long forewing";
        case Outline::Scalloped:
            return "scalloped";
    }
    // Reached only when the value is none of the enumerators.
    return "?";
}

const char* NameOf(Pattern pattern) {
    switch (pattern) {
        case Pattern::Eyespots:
            return "eyespots";
        case Pattern::Bands:
            return "bands";
        case Pattern::Spots:
            return "spots";
        case Pattern::Veins:
            return "veins";
        case Pattern::SplitColours:
            return "split colours";
        case Pattern::EdgeDots:
            return "edge dots";
    }
    return "?";
}

// Builds both wings once, measures them, then paints hindwing, forewing and body in that order, so
// the forewing overlaps the hindwing. The caller's transform is back in place afterwards.
void DrawButterfly(cairo_t* cr, const ButterflyDesign& d) {
    const Palette& palette = kPalettes[static_cast<std::size_t>(d.index) % kPalettes.size()];
    const Shape shape = ShapeOf(d.outline, ProportionsOf(d.variant, d.index));
    auto wingOf = [&](const WingShape& s, bool fore) {
        Wing w;
        w.outline = PointsOf(s, shape.scalloped);
        w.root = s.root;
        // Measured on the finished points, so a scallop's bulge can become the tip.
        w.tip = FarthestOf(w.outline, s.root, &w.length);
        w.fore = fore;
        return w;
    };
    const Wing fore = wingOf(shape.fore, true);
    const Wing hind = wingOf(shape.hind, false);

    // Fit the whole butterfly, antennae included, into the unit square.
    double right = 0.3, top = -0.9, bottom = 0.5;
    for (const Wing* w : {&fore, &hind})
        for (const Point& q : w->outline) {
            right = std::max(right, q.x);
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
    // The larger of half width and half height decides the scale, and 1.04 leaves a margin for the
    // outline's stroke. With right 1.05, top -0.9 and bottom 0.8, the scale is 1 / 1.05 / 1.04 =
    // 0.916.
    const double fit = 1 / std::max(right, (bottom - top) / 2) / 1.04;

    cairo_save(cr);
    cairo_scale(cr, fit, fit);
    // Centres the height on the origin. It follows the scale, so the shift is in butterfly units.
    cairo_translate(cr, 0, -(top + bottom) / 2);
    for (double side : {1.0, -1.0}) {
        cairo_save(cr);
        cairo_scale(cr, side, 1);
        DrawWing(cr, hind, d, palette);
        DrawWing(cr, fore, d, palette);
        cairo_restore(cr);
    }
    DrawBody(cr, palette);
    cairo_restore(cr);
}

// Scales the two-unit butterfly to 94% of the square, leaving 3% free on each side. The moved
// origin stays on the surface's context, so whatever is drawn next inherits it.
void DrawLoneButterfly(Surface& s, const ButterflyDesign& design, int size) {
    cairo_t* cr = s.cr();
    cairo_translate(cr, size / 2.0, size / 2.0);
    cairo_scale(cr, size * 0.47, size * 0.47);
    DrawButterfly(cr, design);
}

void DrawTile(Surface& s, const ButterflyDesign& design, int size) {
    cairo_t* cr = s.cr();
    // The card is laid out on a 128 grid and scaled: at size 64, k is 0.5 and the card is 58 wide.
    // It leaves 4 units above and 8 below, where the lowered shadow shows.
    const double k = size / 128.0;
    const double x = 6 * k, y = 4 * k, w = 116 * k, h = 116 * k, r = 18 * k;
    cairo_save(cr);
    cairo_translate(cr, 0, 3 * k);
    SoftShadow(cr, x, y, w, h, r, 4 * k, 0.35);
    cairo_restore(cr);
    RoundedRect(cr, x, y, w, h, r);
    auto face = LinearGradient(0, y, 0, y + h);
    AddStop(face.get(), 0, Hex(0xfffdf8));
    AddStop(face.get(), 1, Hex(0xf1eadb));
    cairo_set_source(cr, face.get());
    // Keeps the path so that the border can be stroked along the same edge.
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0xc9bda8));
    cairo_set_line_width(cr, 1.5 * k);
    cairo_stroke(cr);

    cairo_translate(cr, size / 2.0, size / 2.0 + 1 * k);
    // On the 128 grid the butterfly reaches about 47 units from its centre, well inside the
    // 116-unit card. As in DrawLoneButterfly, the transform is left in place.
    cairo_scale(cr, size * 0.37, size * 0.37);
    DrawButterfly(cr, design);
}

}  // namespace art
