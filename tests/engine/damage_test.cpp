// Damage between two draw lists: repainting only the damaged rectangles must give the pixels a
// full repaint gives, and what does not reach a pixel must damage nothing.
#include "engine/Damage.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

using namespace engine;

namespace {

// The canvas each pixel check paints on. Quads measure y up from the bottom edge while PixelRect
// counts rows down from the top, so every conversion flips with kH - max.y.
constexpr int kW = 96, kH = 64;

// Corners run from (x0, y0) round by (x1, y0), so corners 1 and 2 are the right edge. The bar
// cases below rely on that order to move this edge alone.
Quad Box(float x0, float y0, float x1, float y1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

DrawCommand Fill(Quad q, Color c) {
    DrawCommand d;
    d.kind = DrawKind::Rect;
    d.quad = q;
    d.color = c;
    return d;
}

// Holds for the commands after it until the next Clip command. A second clip replaces the first,
// it does not nest inside it.
DrawCommand ClipTo(Quad q) {
    DrawCommand d;
    d.kind = DrawKind::Clip;
    d.clipOn = true;
    d.quad = q;
    return d;
}

// Leaves clipOn at its default, which Canvas reads as the full screen being open again.
DrawCommand ClipOff() {
    DrawCommand d;
    d.kind = DrawKind::Clip;
    return d;
}

// Snaps every list before it is compared or painted. Canvas cuts coordinates to int, which loses
// nothing for upright boxes only because they already lie on whole pixels.
DrawList ListOf(std::vector<DrawCommand> commands, ScreenSize screen = {kW, kH}) {
    DrawList l;
    l.screen = screen;
    l.commands = std::move(commands);
    SnapToPixels(l);
    return l;
}

// A reference painter for snapped fills and clips: whole pixels, blending in 8 bits, so the
// test sees exactly which pixels a list paints.
struct Canvas {
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(std::size_t(kW) * kH, 0);

    // Clamps, then rounds to the nearest of 256 steps: an alpha of 0.001 is 0.255 and becomes 0,
    // so such a fill leaves the canvas as it was.
    static int Byte(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

    // Clears `only` and replays the whole list inside it, clips included, since a clip set early
    // decides what later fills show. `only` must lie within the canvas: the clearing loop indexes
    // px without a check.
    void Paint(const DrawList& list, PixelRect only = {0, 0, kW, kH}) {
        const PixelRect screen{0, 0, kW, kH};
        PixelRect clip = screen;
        // Without the clearing, a translucent fill would blend over the previous picture instead
        // of over the list's own lower layers.
        for (int y = only.y; y < only.bottom(); ++y)
            for (int x = only.x; x < only.right(); ++x) px[std::size_t(y * kW + x)] = 0;
        for (const DrawCommand& c : list.commands) {
            if (c.kind == DrawKind::Clip) {
                Rect r = c.quad.Bounds();
                // A clip of Box(0, 0, 30, 30) becomes x 0, row 64 - 30 = 34, 30 by 30, which is
                // the bottom left corner of the canvas.
                clip = c.clipOn
                           ? Intersection(screen, {int(r.min.x), kH - int(r.max.y),
                                                   int(r.max.x - r.min.x), int(r.max.y - r.min.y)})
                           : screen;
                continue;
            }
            Rect r = c.quad.Bounds();
            PixelRect at = Intersection(
                Intersection(only, clip),
                {int(r.min.x), kH - int(r.max.y), int(r.max.x - r.min.x), int(r.max.y - r.min.y)});
            // A sprite tints the fill, so a changed picture changes the pixels.
            const int tint = c.sprite ? int(c.sprite->name.size()) * 40 : 0;
            // The tint wraps at 256 rather than clamping, so names of one, two and three letters
            // (40, 80, 120) stay distinct even on a fill that is already full green.
            const int a = Byte(c.color.a), cr = Byte(c.color.r),
                      cg = (Byte(c.color.g) + tint) % 256, cb = Byte(c.color.b);
            for (int y = at.y; y < at.bottom(); ++y)
                for (int x = at.x; x < at.right(); ++x) {
                    std::uint32_t& p = px[std::size_t(y * kW + x)];
                    // At alpha 255 the result is exactly src and at 0 exactly the old value. In
                    // between the division drops the fraction, and the order of the fills matters.
                    auto mix = [&](int src, int shift) {
                        int dst = int(p >> shift) & 0xff;
                        return std::uint32_t((src * a + dst * (255 - a)) / 255) << shift;
                    };
                    p = mix(cr, 16) | mix(cg, 8) | mix(cb, 0);
                }
        }
    }
};

std::vector<std::uint32_t> FullPaint(const DrawList& list) {
    Canvas c;
    c.Paint(list);
    return c.px;
}

// The list on screen, then the next one repainted inside its damage only.
std::vector<std::uint32_t> Repainted(const DrawList& shown, const DrawList& next, Damage* out) {
    // The old picture goes on first, so a changed pixel that the damage misses keeps its old value
    // and shows up in Difference.
    Canvas c;
    c.Paint(shown);
    Damage d = DamageBetween(shown, next);
    for (const PixelRect& r : d.rects) {
        EXPECT_FALSE(r.empty());
        EXPECT_TRUE((PixelRect{0, 0, kW, kH}).Contains(r));
        // Each rectangle is cleared and repainted by itself, so overlapping ones still end with
        // the right pixels.
        c.Paint(next, r);
    }
    if (out) *out = d;
    return c.px;
}

// "" when equal, else the first pixel that differs.
std::string Difference(const std::vector<std::uint32_t>& got,
                       const std::vector<std::uint32_t>& want) {
    // Pixels are stored row by row from the top: index 200 is 200 % 96 = 8 across and 200 / 96 = 2
    // down.
    for (std::size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return "pixel (" + std::to_string(i % kW) + ", " + std::to_string(i / kW) + ") is " +
                   std::to_string(got[i]) + ", a full repaint gives " + std::to_string(want[i]);
    return "";
}

// Adds up the rectangles one by one, so pixels shared by two of them count twice.
std::int64_t Area(const Damage& d) {
    std::int64_t a = 0;
    for (const PixelRect& r : d.rects) a += r.area();
    return a;
}

TEST(DamageTest, RepaintingTheDamageGivesTheFullRepaintOnRandomEdits) {
    // A fixed seed, so the trial number in a failure leads back to the same lists.
    std::mt19937 rng(11);
    auto uni = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    // Draws from 0 to n - 1, so n must be at least 1.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    auto sprite = [](std::string name) {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        return SpriteRef(s);
    };
    const SpriteRef sprites[] = {sprite("a"), sprite("bb"), sprite("ccc")};
    auto randomFill = [&] {
        // Starting as far as 10 outside the left and bottom edges, and reaching up to 40 by 30
        // further, fills also cross the screen's borders.
        float x = uni(-10, kW), y = uni(-10, kH);
        DrawCommand c = Fill(Box(x, y, x + uni(1, 40), y + uni(1, 30)),
                             {uni(0, 1), uni(0, 1), uni(0, 1), rng() % 3 ? 1.0f : uni(0, 1)});
        if (rng() % 4 == 0) c.sprite = sprites[pick(3)];
        return c;
    };
    // Damage that always covered the whole screen would pass the pixel comparison. Counting the
    // trials with partial damage is what catches that.
    int partial = 0;
    for (int trial = 0; trial < 600; ++trial) {
        std::vector<DrawCommand> before;
        for (int i = 0; i < 30; ++i) {
            if (rng() % 10 == 0) {
                float x = uni(0, kW / 2), y = uni(0, kH / 2);
                before.push_back(ClipTo(Box(x, y, x + uni(0, 60), y + uni(0, 40))));
            } else if (rng() % 10 == 0) {
                before.push_back(ClipOff());
            }
            before.push_back(randomFill());
        }
        // An edit may land on a clip as well as on a fill, which changes what the unedited
        // commands after it show.
        std::vector<DrawCommand> after = before;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t i = pick(after.size());
            switch (rng() % 8) {
                case 0:  // moved, often by less than a pixel
                    // Every corner gets its own offset, so a fill usually stops being upright.
                    // Snapping then leaves it alone and Canvas paints its bounds cut to whole
                    // pixels.
                    for (Vec2& p : after[i].quad.corners) p = p + Vec2{uni(-2, 2), uni(-2, 2)};
                    break;
                case 1:
                    // At most 0.01 * 255 = 2.55 steps, so some of these edits change no byte. fmod
                    // keeps the channel below 1.
                    after[i].color.g = std::fmod(after[i].color.g + uni(0, 0.01f), 1.0f);
                    break;
                case 2:
                    after.erase(after.begin() + std::ptrdiff_t(i));
                    break;
                case 3:
                    after.insert(after.begin() + std::ptrdiff_t(i), randomFill());
                    break;
                case 4:  // two neighbours trade places: order decides what is on top
                    // The last command has no neighbour above it, so that pick changes nothing.
                    if (i + 1 < after.size()) std::swap(after[i], after[i + 1]);
                    break;
                case 5:
                    after[i].sprite = sprites[pick(3)];
                    break;
                case 6: {
                    float x = uni(0, kW / 2), y = uni(0, kH / 2);
                    after.insert(after.begin() + std::ptrdiff_t(i),
                                 ClipTo(Box(x, y, x + uni(0, 60), y + uni(0, 40))));
                    break;
                }
                default:
                    after[i].color.a = 0.001f;  // fades out of sight
                    break;
            }
            // Keeps the list fit for the next pick, which needs at least one command.
            if (after.empty()) after.push_back(randomFill());
        }
        DrawList shown = ListOf(before), next = ListOf(after);
        Damage d;
        ASSERT_EQ(Difference(Repainted(shown, next, &d), FullPaint(next)), "") << "trial " << trial;
        if (!d.whole) ++partial;
    }
    // Most of these edits touch a few small rectangles: the damage must say so.
    EXPECT_GT(partial, 400);
}

// One before and after pair with bounds on its damage. A maxArea of 0 also demands that the damage
// be empty.
struct Case {
    const char* what;
    std::vector<DrawCommand> shown, next;
    std::int64_t maxArea;  // the damage covers at most this many pixels
    std::int64_t minArea;  // and at least this many
};

TEST(DamageTest, WhatDamagesAndWhatDoesNot) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, clear{1, 1, 1, 0.001f};
    const DrawCommand ground = Fill(Box(0, 0, kW, kH), {0.2f, 0.3f, 0.2f, 1});
    const DrawCommand tile = Fill(Box(10, 10, 20, 20), red);
    DrawCommand moved = tile;
    // The left edge 10.3 and the lower edge 9.8 both round back to 10, so the snapped quad equals
    // the tile's.
    for (Vec2& p : moved.quad.corners) p = p + Vec2{0.3f, -0.2f};
    DrawCommand stepped = tile;
    for (Vec2& p : stepped.quad.corners) p = p + Vec2{1, 0};
    DrawCommand dimmer = tile;
    // 255 - 0.4 = 254.6 still rounds to 255.
    dimmer.color.r = 1 - 0.4f / 255;
    // Shares the 8 by 8 square from 12 to 20 with the tile. Only there does their order show,
    // hence the lower bound of that case.
    DrawCommand other = Fill(Box(12, 12, 30, 30), blue);
    // A bar that shrinks by a fraction of a pixel each frame, as a countdown does.
    const DrawCommand bar = Fill(Box(40, 50, 80.6f, 56), blue);
    DrawCommand barLater = bar;
    // 80.6 and 80.52 both round to 81, so no pixel column changes.
    barLater.quad.corners[1].x = barLater.quad.corners[2].x = 80.52f;
    DrawCommand barShorter = bar;
    // 79.4 rounds to 79, so two columns of six rows go. The upper bound allows the whole 41 by 6
    // bar with a pixel of margin on each side.
    barShorter.quad.corners[1].x = barShorter.quad.corners[2].x = 79.4f;

    std::vector<DrawCommand> many{ground};
    for (int i = 0; i < 80; ++i) {
        float x = float(i % 10) * 9, y = float(i / 10) * 8;
        many.push_back(Fill(Box(x, y, x + 6, y + 6), {float(i) / 80, 0.5f, 0.5f, 1}));
    }
    std::vector<DrawCommand> oneGone = many;
    // Index 0 is the ground, so this removes box 39, at (81, 24). Gaps of 3 across and 2 down
    // leave room for a pixel of margin without touching a neighbour.
    oneGone.erase(oneGone.begin() + 40);
    std::vector<DrawCommand> allRecoloured = many;
    for (std::size_t i = 1; i < allRecoloured.size(); ++i) allRecoloured[i].color.b = 0.9f;

    const std::vector<Case> cases = {
        {"the same list", {ground, tile}, {ground, tile}, 0, 0},
        {"moved by less than a pixel", {ground, tile}, {ground, moved}, 0, 0},
        {"a colour change below a step", {ground, tile}, {ground, dimmer}, 0, 0},
        {"the bar shrinks within its last pixel", {ground, bar}, {ground, barLater}, 0, 0},
        {"the bar loses a pixel: the bar", {ground, bar}, {ground, barShorter}, 43 * 8, 2 * 6},
        {"something invisible comes",
         {ground, tile},
         {ground, tile, Fill(Box(0, 0, 90, 60), clear)},
         0,
         0},
        {"drawn where a clip hides it",
         {ground, ClipTo(Box(0, 0, 30, 30)), tile, ClipOff()},
         {ground, ClipTo(Box(0, 0, 30, 30)), tile, Fill(Box(50, 40, 70, 60), red), ClipOff()},
         0,
         0},
        {"a whole pixel: old and new place", {ground, tile}, {ground, stepped}, 13 * 12, 11 * 10},
        {"two overlapping trade places",
         {ground, tile, other},
         {ground, other, tile},
         23 * 23,
         8 * 8},
        {"a clip that grows shows more",
         {ground, ClipTo(Box(0, 0, 15, 15)), other, ClipOff()},
         {ground, ClipTo(Box(0, 0, 25, 25)), other, ClipOff()},
         20 * 20,
         10 * 10},
        {"one of many gone: that one alone", many, oneGone, 8 * 8, 6 * 6},
        {"everything changes: the whole screen", many, allRecoloured, kW * kH, kW * kH},
    };
    for (const Case& c : cases) {
        DrawList shown = ListOf(c.shown), next = ListOf(c.next);
        Damage d;
        // The pixel check proves the damage is enough, the area checks that it is neither too wide
        // nor suspiciously small.
        EXPECT_EQ(Difference(Repainted(shown, next, &d), FullPaint(next)), "") << c.what;
        EXPECT_LE(Area(d), c.maxArea) << c.what;
        EXPECT_GE(Area(d), c.minArea) << c.what;
        EXPECT_EQ(d.empty(), c.maxArea == 0) << c.what;
    }
}

TEST(DamageTest, ANewScreenSizeDamagesItAll) {
    DrawList a = ListOf({Fill(Box(0, 0, 10, 10), {1, 0, 0, 1})});
    DrawList b = a;
    // The commands stay equal, so the size alone must cause the damage, and the rectangle has to
    // follow the new width. Canvas is left out because its buffer is fixed at kW by kH.
    b.screen = {kW + 1, kH};
    Damage d = DamageBetween(a, b);
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_TRUE(d.whole);
    EXPECT_EQ(d.rects[0], (PixelRect{0, 0, kW + 1, kH}));
}

// Footprints may be larger than what is painted but not smaller, so the checks are one-sided. The
// box's centre is (45, 32), and row 64 - 32 = 32 from the top.
TEST(DamageTest, FootprintsBoundTextBeyondItsBoxAndLinesByTheirWidth) {
    DrawCommand text;
    text.kind = DrawKind::Text;
    text.quad = Box(40, 30, 50, 34);  // a small box: the text overflows it, centred
    text.text = "Level complete\nx";
    text.fontSize = 10;
    PixelRect t = Footprint(text, kH);
    // 14 characters of up to a font size each, two lines of 1.2 font sizes.
    EXPECT_LE(t.x, 45 - 70);
    EXPECT_GE(t.right(), 45 + 70);
    EXPECT_LE(t.y, kH - 32 - 12);
    EXPECT_GE(t.bottom(), kH - 32 + 12);
    // Left-aligned text starts at the box's left edge and runs its full 140 to the right.
    text.align = TextAlign::Left;
    EXPECT_LE(Footprint(text, kH).x, 40);
    EXPECT_GE(Footprint(text, kH).right(), 40 + 140);

    DrawCommand line;
    line.kind = DrawKind::Line;
    line.points = {{10, 10}, {30, 10}};
    // Half the width, 3, reaches out on each side of the points.
    line.startWidth = line.endWidth = 6;
    PixelRect l = Footprint(line, kH);
    EXPECT_LE(l.x, 10 - 3);
    EXPECT_GE(l.right(), 30 + 3);
    EXPECT_LE(l.y, kH - 10 - 3);
    EXPECT_GE(l.bottom(), kH - 10 + 3);
    // A single point makes no segment, so there is nothing to cover.
    line.points.resize(1);
    EXPECT_TRUE(Footprint(line, kH).empty());
}

TEST(DamageTest, SnappingRoundsWhatPaintersRoundAndKeepsTheRest) {
    DrawList l;
    l.screen = {kW, kH};
    // Rows round as counted from the top: 10.5 from the bottom is 53.5 from the top, which
    // rounds to 54, so 10 from the bottom.
    DrawCommand upright = Fill(Box(1.4f, 10.5f, 9.5f, 20.2f), {0.5f, 1.2f, -1, 0.25f});
    DrawCommand turned = upright;
    // Lifting one lower corner from 10.5 to 11.3 is enough to make the quad no longer upright.
    turned.quad.corners[1] = {9.5f, 11.3f};
    DrawCommand line;
    line.kind = DrawKind::Line;
    line.points = {{1.4f, 2.6f}, {9.5f, 2.49f}};
    line.startWidth = 0.3f;
    line.endWidth = 2.6f;
    DrawCommand text;
    text.kind = DrawKind::Text;
    text.text = "x";
    text.fontSize = 0.2f;
    text.quad = Box(0.4f, 0.6f, 10.5f, 8.49f);
    l.commands = {upright, turned, line, text};
    SnapToPixels(l);
    EXPECT_EQ(l.commands[0].quad, Box(1, 10, 10, 20));
    // 0.5 * 255 = 127.5 rounds to 128 and 0.25 * 255 = 63.75 to 64, while 1.2 and -1 are clamped
    // to 1 and 0.
    EXPECT_EQ(l.commands[0].color, (Color{128 / 255.0f, 1, 0, 64 / 255.0f}));
    EXPECT_EQ(l.commands[1].quad, turned.quad) << "a turned quad is painted from its corners";
    EXPECT_EQ(l.commands[2].points, line.points);
    EXPECT_EQ(l.commands[2].startWidth, line.startWidth);
    EXPECT_EQ(l.commands[3].quad, text.quad) << "a text is placed from its box";
    EXPECT_EQ(l.commands[3].fontSize, 1) << "never snapped away to nothing";
}

}  // namespace
