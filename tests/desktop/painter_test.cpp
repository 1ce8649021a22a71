// The SDL painter against hand-made draw lists on the software renderer: what lands on which
// pixels for fills, textured sprites (stretched, then from the scaled copy), clips, lines and text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/Settings.h"
#include "engine/backend/sdl/SdlPainter.h"

namespace {

constexpr int kW = 200, kH = 100;

class PainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        window_ = SDL_CreateWindow("t", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        ASSERT_NE(renderer_, nullptr);
        painter_ = std::make_unique<engine::SdlPainter>(renderer_, app::Settings::Load().fontPath);
        list_.screen = {kW, kH};
    }
    void TearDown() override {
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        TTF_Quit();
        SDL_Quit();
    }

    static engine::Quad Box(float x0, float y0, float x1, float y1) {
        return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    }
    // A 160 x 160 picture: a rim of half-clear red, 8 pixels wide, 24 on the right and
    // `bottom` at the bottom, around blue on the left and green on the right.
    static engine::SpriteRef RimmedPicture(int bottom) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = "panel";
        sprite->width = sprite->height = 160;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                sprite->pixels.push_back(x < 8 || x >= 136 || y < 8 || y >= 160 - bottom
                                             ? 0x80ff0000u
                                         : x < 72 ? 0xff0000ffu
                                                  : 0xff00ff00u);
        return sprite;
    }
    // A window of its own, larger than the fixture's.
    struct LargeWindow {
        static constexpr int W = 400, H = 300;
        SDL_Window* window = SDL_CreateWindow("large", 0, 0, W, H, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        ~LargeWindow() {
            if (renderer) SDL_DestroyRenderer(renderer);
            if (window) SDL_DestroyWindow(window);
        }
    };
    engine::DrawCommand& Add(engine::DrawKind kind, engine::Color color) {
        engine::DrawCommand& c = list_.commands.emplace_back();
        c.kind = kind;
        c.color = color;
        return c;
    }
    // Paints and reads back; pixel (x, y) with y counted from the bottom, as the engine does.
    void Paint() {
        painter_->Paint(list_, {1, 1, 1, 1});
        pixels_.assign(std::size_t(kW) * kH, 0);
        ASSERT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(),
                                       kW * 4),
                  0);
    }
    std::uint32_t At(int x, int y) const {
        return pixels_[std::size_t(kH - 1 - y) * kW + std::size_t(x)] & 0xffffff;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::SdlPainter> painter_;
    engine::DrawList list_;
    std::vector<std::uint32_t> pixels_;
};

TEST_F(PainterTest, FillsAndTranslucencyLandOnTheirPixels) {
    Add(engine::DrawKind::Rect, {1, 0, 0, 1}).quad = Box(10, 10, 40, 40);      // small, opaque
    Add(engine::DrawKind::Rect, {0, 0, 0, 0.5f}).quad = Box(0, 50, 200, 100);  // large, half
    Paint();
    EXPECT_EQ(At(11, 11), 0xff0000u);
    EXPECT_EQ(At(39, 39), 0xff0000u);
    EXPECT_EQ(At(41, 20), 0xffffffu) << "nothing past the right edge";
    EXPECT_EQ(At(20, 41), 0xffffffu) << "nothing above: y counts from the bottom";
    std::uint32_t half = At(100, 75);
    EXPECT_NEAR(double(half & 0xff), 127.5, 2.0);
    EXPECT_EQ(half >> 16, half & 0xff) << "grey";
}

TEST_F(PainterTest, SpritePixelsShowStretchedAndFromTheScaledCopy) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "7";
    sprite->width = sprite->height = 64;
    // Left half blue, right half clear.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) sprite->pixels.push_back(x < 32 ? 0xff0000ffu : 0x00000000u);
    engine::DrawCommand& c = Add(engine::DrawKind::Rect, {1, 1, 1, 1});
    c.quad = Box(100, 20, 132, 52);
    c.sprite = sprite;
    // The first frame stretches the original; from the second the size has held and a copy
    // scaled once is drawn. Both show the same picture.
    for (int frame = 0; frame < 3; ++frame) {
        Paint();
        EXPECT_EQ(At(104, 36), 0x0000ffu) << "frame " << frame;
        EXPECT_EQ(At(128, 36), 0xffffffu) << "clear pixels show what is beneath, frame " << frame;
        EXPECT_EQ(At(98, 36), 0xffffffu) << "frame " << frame;
    }
    // A sprite without pixels gets a plain colour of its own, the same every time.
    engine::DrawCommand& plain = Add(engine::DrawKind::Rect, {1, 1, 1, 1});
    plain.quad = Box(10, 10, 50, 50);
    auto empty = std::make_shared<engine::Sprite>();
    empty->name = "seven_ten";
    plain.sprite = empty;
    Paint();
    engine::Color f = engine::FallbackColor("seven_ten");
    std::uint32_t want = (std::uint32_t(std::lround(f.r * 255)) << 16) |
                         (std::uint32_t(std::lround(f.g * 255)) << 8) |
                         std::uint32_t(std::lround(f.b * 255));
    EXPECT_EQ(At(12, 12), want);
}

// A quad far larger than the window and reaching far past it (a canvas scaled by a window's
// growth gave a 320 x 50 picture 430401 x 67250 pixels at (-214528, -66933)): the window shows
// its part of the picture, plain, tinted and mirrored, and one wholly outside paints nothing.
// SDL made a surface of the destination's size, and its size overflowed.
TEST_F(PainterTest, AQuadReachingFarPastTheWindowPaintsOnlyWhatTheWindowShows) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "banner";
    sprite->width = 320;
    sprite->height = 50;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 320; ++x) sprite->pixels.push_back(x < 160 ? 0xff0000ffu : 0xffff0000u);
    // The picture's middle lands on x = 100: blue to its left, red to its right.
    constexpr float kHalfW = 430401 / 2.0f, kHalfH = 67250 / 2.0f;
    struct Case {
        const char* name;
        engine::Quad quad;
        engine::Color color;
        bool blueOnTheLeft;
    };
    const Case cases[] = {
        {"plain", Box(100 - kHalfW, 50 - kHalfH, 100 + kHalfW, 50 + kHalfH), {1, 1, 1, 1}, true},
        {"tinted",
         Box(100 - kHalfW, 50 - kHalfH, 100 + kHalfW, 50 + kHalfH),
         {1, 1, 1, 0.6f},
         true},
        {"mirrored",
         Box(100 + kHalfW, 50 - kHalfH, 100 - kHalfW, 50 + kHalfH),
         {1, 1, 1, 1},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_.commands.clear();
        engine::DrawCommand& cmd = Add(engine::DrawKind::Rect, c.color);
        cmd.quad = c.quad;
        cmd.sprite = sprite;
        for (int frame = 0; frame < 2; ++frame) {
            Paint();
            // Two source pixels fill the window, blended across it by the linear scaling.
            const auto blueness = [](std::uint32_t p) { return int(p & 0xff) - int(p >> 16); };
            const std::uint32_t left = At(0, 50), right = At(199, 50);
            EXPECT_EQ(blueness(left) > blueness(right), c.blueOnTheLeft)
                << std::hex << left << " " << right;
            for (int x : {0, 100, 199})
                for (int y : {0, 99})
                    EXPECT_NE(At(x, y), 0xffffffu) << "the picture covers the window at " << x;
            EXPECT_EQ(At(50, 0), At(50, 99)) << "one row of the picture, top to bottom";
        }
    }
    list_.commands.clear();
    engine::DrawCommand& outside = Add(engine::DrawKind::Rect, {1, 1, 1, 0.6f});
    outside.quad = Box(300, -70000, 430701, 70000);
    outside.sprite = sprite;
    Paint();
    for (int x : {0, 100, 199}) EXPECT_EQ(At(x, 50), 0xffffffu) << x;
}

TEST_F(PainterTest, ClipsLinesAndTextStayWhereTheyAre) {
    engine::DrawCommand& clip = Add(engine::DrawKind::Clip, {});
    clip.clipOn = true;
    clip.quad = Box(0, 0, 100, 100);
    Add(engine::DrawKind::Rect, {0, 1, 0, 1}).quad = Box(50, 0, 150, 30);  // half clipped away
    Add(engine::DrawKind::Clip, {}).clipOn = false;
    engine::DrawCommand& line = Add(engine::DrawKind::Line, {0, 0, 1, 1});
    line.points = {{20, 60}, {180, 60}};
    line.startWidth = line.endWidth = 6;
    engine::DrawCommand& text = Add(engine::DrawKind::Text, {0, 0, 0, 1});
    text.quad = Box(110, 70, 190, 95);
    text.text = "Hi";
    text.fontSize = 20;
    Paint();
    EXPECT_EQ(At(60, 15), 0x00ff00u);
    EXPECT_EQ(At(120, 15), 0xffffffu) << "clipped";
    EXPECT_EQ(At(100, 60), 0x0000ffu);
    EXPECT_EQ(At(100, 62), 0x0000ffu) << "six pixels wide";
    EXPECT_EQ(At(100, 66), 0xffffffu);
    int inked = 0, stray = 0;
    for (int y = 60; y < 100; ++y)
        for (int x = 100; x < kW; ++x) {
            bool ink = At(x, y) != 0xffffffu && y > 64;
            bool inBox = x >= 110 && x < 190 && y >= 70 && y < 95;
            if (ink) ++(inBox ? inked : stray);
        }
    EXPECT_GT(inked, 20) << "the text shows";
    EXPECT_EQ(stray, 0) << "centred in its box";
}

// A repaint covers the damage and nothing else: a mark left outside it stays, one inside it goes,
// and the result is what painting the new list whole gives.
TEST_F(PainterTest, ARepaintReachesOnlyTheDamage) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "bg";
    sprite->width = 50;
    sprite->height = 25;
    sprite->pixels.assign(50 * 25, 0xff336699u);  // opaque: what lies beneath is never seen
    engine::DrawCommand& bg = Add(engine::DrawKind::Rect, {1, 1, 1, 1});
    bg.quad = Box(0, 0, kW, kH);
    bg.sprite = sprite;
    Add(engine::DrawKind::Rect, {1, 0, 0, 0.5f}).quad = Box(10, 10, 30, 30);
    Add(engine::DrawKind::Rect, {0, 1, 0, 1}).quad = Box(150, 60, 170, 80);
    engine::SnapToPixels(list_);
    Paint();
    Paint();  // the background's size has held: its scaled copy
    EXPECT_FALSE(painter_->wantsRepaint());
    const engine::DrawList before = list_;
    list_.commands[1].quad = Box(14, 10, 34, 30);  // the translucent square moves right
    engine::SnapToPixels(list_);
    const engine::Damage damage = engine::DamageBetween(before, list_);
    ASSERT_EQ(damage.rects.size(), 1u);
    const engine::PixelRect r = damage.rects[0];
    EXPECT_FALSE(damage.whole);
    // Marks straight on the frame: one in the damage, one beside it.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderDrawPoint(renderer_, r.x + 1, r.y + 1);
    SDL_RenderDrawPoint(renderer_, 100, 50);
    painter_->Paint(list_, damage, {1, 1, 1, 1});
    EXPECT_EQ(painter_->paintedRects(), damage.rects);
    std::vector<std::uint32_t> pieces(std::size_t(kW) * kH);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pieces.data(), kW * 4),
        0);
    EXPECT_EQ(pieces[std::size_t(50 * kW + 100)] & 0xffffff, 0u) << "outside the damage: kept";
    Paint();
    EXPECT_EQ(At(100, kH - 1 - 50), 0x336699u) << "a whole repaint covers the mark";
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        if (i != std::size_t(50 * kW + 100)) differ += pieces[i] != pixels_[i];
    EXPECT_EQ(differ, 0u) << "inside the damage the repaint equals the whole one";
}

// A picture shown at a size for the first time is stretched from its original; the frame
// after, the copy scaled once takes its place though nothing else changed.
TEST_F(PainterTest, AStretchedFirstStepIsRepaintedOnceTheSizeHolds) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "s";
    sprite->width = sprite->height = 16;
    sprite->pixels.assign(16 * 16, 0xff00ff00u);
    engine::DrawCommand& c = Add(engine::DrawKind::Rect, {1, 1, 1, 1});
    c.quad = Box(40, 40, 72, 72);
    c.sprite = sprite;
    engine::SnapToPixels(list_);
    Paint();
    EXPECT_TRUE(painter_->wantsRepaint());
    painter_->Paint(list_, engine::Damage{}, {1, 1, 1, 1});
    ASSERT_EQ(painter_->paintedRects().size(), 1u);
    EXPECT_EQ(painter_->paintedRects()[0], (engine::PixelRect{40, kH - 72, 32, 32}));
    EXPECT_FALSE(painter_->wantsRepaint());
    painter_->Paint(list_, engine::Damage{}, {1, 1, 1, 1});
    EXPECT_TRUE(painter_->paintedRects().empty()) << "nothing left to repaint";
}

// A large picture with a soft rim is copied in pieces (its opaque inside without blending): the
// pieces land where one copy would put the picture, mirrored ones too, and the rim still blends.
TEST_F(PainterTest, APictureCopiedInPiecesLandsWholeAndMirrored) {
    LargeWindow large;
    constexpr int W = LargeWindow::W, H = LargeWindow::H;
    ASSERT_NE(large.renderer, nullptr);
    SDL_Renderer* renderer = large.renderer;
    {
        engine::SdlPainter painter(renderer, app::Settings::Load().fontPath);
        const engine::SpriteRef sprite = RimmedPicture(8);
        engine::DrawList list;
        list.screen = {W, H};
        engine::DrawCommand& c = list.commands.emplace_back();
        c.kind = engine::DrawKind::Rect;
        c.color = {1, 1, 1, 1};
        c.sprite = sprite;
        c.quad = Box(0, 0, 320, 240);  // twice as wide, one and a half times as high
        std::vector<std::uint32_t> px(std::size_t(W) * H);
        auto at = [&](int x, int yUp) {
            return px[std::size_t(H - 1 - yUp) * W + std::size_t(x)] & 0xffffff;
        };
        for (bool mirror : {false, true}) {
            if (mirror) c.quad = {{{320, 0}, {0, 0}, {0, 240}, {320, 240}}};  // negative scale
            // What the picture shows at a window column: the picture is twice as wide.
            auto expected = [&](int x) {
                const int source = (mirror ? 319 - x : x) / 2;
                return source < 8 || source >= 136 ? 0u : source < 72 ? 0x0000ffu : 0x00ff00u;
            };
            for (int frame = 0; frame < 2; ++frame) {  // stretched, then from the scaled copy
                painter.Paint(list, {1, 1, 1, 1});
                ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                               px.data(), W * 4),
                          0);
                const std::string when =
                    (mirror ? "mirrored, frame " : "frame ") + std::to_string(frame);
                for (int x : {4, 30, 60, 140, 148, 200, 268, 276, 300, 316}) {
                    const std::uint32_t want = expected(x), p = at(x, 120);
                    if (want) {
                        EXPECT_EQ(p, want) << "column " << x << ", " << when;
                    } else {  // half-clear red over white
                        EXPECT_GE(p >> 16, 250u) << "column " << x << ", " << when;
                        EXPECT_NEAR(double(p & 0xff), 127, 3) << "column " << x << ", " << when;
                    }
                }
                for (int y : {4, 236}) EXPECT_NEAR(double(at(100, y) & 0xff), 127, 3) << when;
                EXPECT_EQ(at(325, 120), 0xffffffu) << "nothing past its right edge, " << when;
            }
        }
    }
}

// Under a large picture's opaque inside nothing beneath is painted, and what lies around it or on
// it is painted as before: a picture mirrored either way, over an opaque backdrop, with a
// translucent square across its rim, shows the same whether copied whole or in pieces. Black
// marks left on the frame show any pixel a whole paint failed to reach.
TEST_F(PainterTest, WhatALargePictureHidesIsSkippedAndTheRestPaintedOnce) {
    LargeWindow large;
    constexpr int W = LargeWindow::W, H = LargeWindow::H;
    ASSERT_NE(large.renderer, nullptr);
    SDL_Renderer* renderer = large.renderer;
    {
        engine::SdlPainter painter(renderer, app::Settings::Load().fontPath);
        const engine::SpriteRef sprite = RimmedPicture(32);  // the bottom rim wider too
        engine::DrawList list;
        list.screen = {W, H};
        auto add = [&](engine::Color color, engine::Quad quad) -> engine::DrawCommand& {
            engine::DrawCommand& c = list.commands.emplace_back();
            c.kind = engine::DrawKind::Rect;
            c.color = color;
            c.quad = quad;
            return c;
        };
        const float grey = 128.f / 255.f;
        add({grey, grey, grey, 1}, Box(0, 0, W, H));
        // Rows 30 to 270 and columns 40 to 360 of the window, from the top.
        add({1, 1, 1, 1}, Box(40, 30, 360, 270)).sprite = sprite;
        add({0, 0, 0, 0.5f}, Box(48, 100, 64, 116));  // window columns 48-64, rows 184-200

        struct Rgb {
            double r, g, b;
        };
        auto over = [](Rgb top, double a, Rgb under) {
            return Rgb{top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
                       top.b * a + under.b * (1 - a)};
        };
        struct Case {
            const char* name;
            bool flipX, flipY;
        };
        for (const Case& k : {Case{"upright", false, false}, Case{"mirrored", true, false},
                              Case{"upside down", false, true}}) {
            const float x0 = k.flipX ? 360 : 40, x1 = k.flipX ? 40 : 360;
            const float y0 = k.flipY ? 270 : 30, y1 = k.flipY ? 30 : 270;
            list.commands[1].quad = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
            // What the window shows at a column and a row counted from the top.
            auto expected = [&](int col, int row) {
                Rgb p{128, 128, 128};
                if (col >= 40 && col < 360 && row >= 30 && row < 270) {
                    const int sx = (k.flipX ? 319 - (col - 40) : col - 40) / 2;
                    const int sy = int((k.flipY ? 239 - (row - 30) : row - 30) / 1.5);
                    if (sx < 8 || sx >= 136 || sy < 8 || sy >= 128)
                        p = over({255, 0, 0}, 128 / 255., p);
                    else
                        p = sx < 72 ? Rgb{0, 0, 255} : Rgb{0, 255, 0};
                }
                if (col >= 48 && col < 64 && row >= 184 && row < 200) p = over({0, 0, 0}, 0.5, p);
                return p;
            };
            std::vector<std::uint32_t> px(std::size_t(W) * H);
            for (int frame = 0; frame < 2; ++frame) {  // stretched whole, then in pieces
                const std::string when = std::string(k.name) + ", frame " + std::to_string(frame);
                const int cols[] = {20, 44, 52, 60, 100, 200, 300, 320, 356};
                const int rows[] = {60, 150, 192, 240};
                SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                for (int row : rows)
                    for (int col : cols) SDL_RenderDrawPoint(renderer, col, row);
                painter.Paint(list, {1, 1, 1, 1});
                ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                               px.data(), W * 4),
                          0);
                for (int row : rows)
                    for (int col : cols) {
                        const std::uint32_t p = px[std::size_t(row) * W + std::size_t(col)];
                        const Rgb want = expected(col, row);
                        const std::string at = "column " + std::to_string(col) + ", row " +
                                               std::to_string(row) + ", " + when;
                        EXPECT_NEAR(double((p >> 16) & 0xff), want.r, 4) << at;
                        EXPECT_NEAR(double((p >> 8) & 0xff), want.g, 4) << at;
                        EXPECT_NEAR(double(p & 0xff), want.b, 4) << at;
                    }
            }
        }
    }
}

// On the software renderer the painter copies unscaled pictures and texts itself: a frame of
// everything a list holds (an opaque backdrop, a picture in pieces, translucent pictures at odd
// places and under a clip, faded and mirrored ones, which SDL still copies, text, a line) reads
// byte for byte what SDL alone paints, in its first frame (stretched steps) and once sizes held.
TEST_F(PainterTest, OwnCopiesPaintWhatSdlPaints) {
    constexpr int W = LargeWindow::W, H = LargeWindow::H;
    auto picture = [](std::string name, int w, int h, auto argb) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = std::move(name);
        sprite->width = w;
        sprite->height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sprite->pixels.push_back(argb(x, y));
        return engine::SpriteRef(sprite);
    };
    const engine::SpriteRef backdrop = picture("bg", W, H, [](int x, int y) {
        return 0xff000000u | std::uint32_t(x * 7 % 256) << 16 | std::uint32_t(y * 5 % 256) << 8 |
               std::uint32_t((x ^ y) & 0xff);
    });
    // Every alpha, clear and opaque runs among them.
    const engine::SpriteRef glass = picture("glass", 90, 70, [](int x, int y) {
        const std::uint32_t a = x < 10 ? 0 : x >= 80 ? 255 : std::uint32_t((x * 3 + y * 11) % 256);
        return a << 24 | std::uint32_t(y * 3) << 16 | std::uint32_t(x * 2) << 8 | 0x40u;
    });
    engine::DrawList list;
    list.screen = {W, H};
    auto add = [&](engine::DrawKind kind, engine::Color color, engine::Quad quad,
                   engine::SpriteRef sprite = nullptr) -> engine::DrawCommand& {
        engine::DrawCommand& c = list.commands.emplace_back();
        c.kind = kind;
        c.color = color;
        c.quad = quad;
        c.sprite = std::move(sprite);
        return c;
    };
    const engine::Color white{1, 1, 1, 1};
    add(engine::DrawKind::Rect, white, Box(0, 0, W, H), backdrop);
    add(engine::DrawKind::Rect, white, Box(17, 23, 177, 183), RimmedPicture(8));
    add(engine::DrawKind::Rect, white, Box(203, 151, 293, 221), glass);
    add(engine::DrawKind::Rect, {1, 1, 1, 0.5f}, Box(150, 40, 240, 110), glass);  // faded
    add(engine::DrawKind::Rect, white, {{{391, 180}, {301, 180}, {301, 250}, {391, 250}}},
        glass);  // mirrored
    add(engine::DrawKind::Clip, {}, Box(240, 0, 300, 120)).clipOn = true;
    add(engine::DrawKind::Rect, white, Box(221, 57, 311, 127), glass);  // across the clip
    add(engine::DrawKind::Clip, {}, {}).clipOn = false;
    add(engine::DrawKind::Rect, {0.2f, 0.9f, 0.4f, 0.6f}, Box(60, 200, 140, 260));
    engine::DrawCommand& text =
        add(engine::DrawKind::Text, {1, 0.9f, 0.2f, 1}, Box(20, 250, 380, 290));
    text.text = "Stage 41";
    text.fontSize = 30;
    add(engine::DrawKind::Line, {0, 0, 0, 0.7f}, {}).points = {{10, 10}, {390, 140}};
    list.commands.back().startWidth = list.commands.back().endWidth = 5;

    LargeWindow sdlOnly, own;
    ASSERT_NE(sdlOnly.renderer, nullptr);
    ASSERT_NE(own.renderer, nullptr);
    engine::SdlPainter sdlPainter(sdlOnly.renderer, app::Settings::Load().fontPath);
    engine::SdlPainter ownPainter(own.renderer, app::Settings::Load().fontPath);
    sdlPainter.UseOwnCopies(false);
    ASSERT_TRUE(ownPainter.ownCopies()) << "the software renderer on an RGB888 window";
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::uint32_t> want(std::size_t(W) * H), got(want.size());
        // A whole paint reaches every pixel: none of this mark may stay (the second frame's own
        // copies would otherwise find the first frame's pixels beneath).
        for (SDL_Renderer* r : {sdlOnly.renderer, own.renderer}) {
            SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
            SDL_RenderClear(r);
        }
        sdlPainter.Paint(list, {1, 1, 1, 1});
        ownPainter.Paint(list, {1, 1, 1, 1});
        ASSERT_EQ(SDL_RenderReadPixels(sdlOnly.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       want.data(), W * 4),
                  0);
        ASSERT_EQ(SDL_RenderReadPixels(own.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(),
                                       W * 4),
                  0);
        int differ = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (want[i] != got[i] && ++differ <= 5)
                ADD_FAILURE() << "frame " << frame << ", pixel " << i % W << "," << i / W
                              << ": SDL " << std::hex << want[i] << ", own " << got[i];
        EXPECT_EQ(differ, 0) << "frame " << frame;
    }
}

// A recipe that counts how often it is drawn: a soft opaque gradient, or a sharp square.
struct CountedRecipe {
    std::shared_ptr<int> draws = std::make_shared<int>(0);
    engine::SpriteRef sprite;
    CountedRecipe(int w, int h, bool soft) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = soft ? "soft" : "sharp";
        s->width = w;
        s->height = h;
        s->sharpAtAnySize = !soft;
        s->opaque = soft;
        s->draw = [draws = draws](int width, int height, std::uint32_t* out) {
            ++*draws;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    out[std::size_t(y) * width + x] = 0xff000000u |
                                                      std::uint32_t(x * 255 / width) << 16 |
                                                      std::uint32_t(y * 255 / height) << 8 | 0x40u;
        };
        sprite = s;
    }
};

// A soft opaque picture shown larger than its own size is stretched once, into its texture:
// what lands is its own pixels stretched as SDL stretches them, byte for byte.
TEST_F(PainterTest, AnOpaqueSoftPictureLandsStretchedFromItsOwnPixels) {
    LargeWindow large;
    constexpr int W = LargeWindow::W, H = LargeWindow::H;
    ASSERT_NE(large.renderer, nullptr);
    engine::SdlPainter painter(large.renderer, app::Settings::Load().fontPath);
    const CountedRecipe soft(W / 2, H / 2, true);
    engine::DrawList list;
    list.screen = {W, H};
    engine::DrawCommand& c = list.commands.emplace_back();
    c.kind = engine::DrawKind::Rect;
    c.color = {1, 1, 1, 1};
    c.sprite = soft.sprite;
    c.quad = Box(0, 0, W, H);
    std::vector<std::uint32_t> own = soft.sprite->OwnPixels(), want(std::size_t(W) * H);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(own.data(), W / 2, H / 2, 32, W * 2,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormatFrom(want.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    painter.Paint(list, {1, 1, 1, 1});
    std::vector<std::uint32_t> got(want.size());
    ASSERT_EQ(
        SDL_RenderReadPixels(large.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(), W * 4),
        0);
    int differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
        if ((want[i] & 0xffffff) != (got[i] & 0xffffff) && ++differ <= 5)
            ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": want " << std::hex << want[i]
                          << ", got " << got[i];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(*soft.draws, 2) << "drawn once for the test, once for the texture";
}

// A large picture, or a large text, that leaves the list lets go of its texture at the next paint;
// a small one stays a while, and a large one still shown, whether a repaint reaches it or it
// changes size every frame, keeps one (it is not drawn again for each step).
TEST_F(PainterTest, LargeTexturesGoWithTheirPicturesAndSmallOnesStay) {
    LargeWindow large;
    constexpr int W = LargeWindow::W, H = LargeWindow::H;
    ASSERT_NE(large.renderer, nullptr);
    engine::SdlPainter painter(large.renderer, app::Settings::Load().fontPath);
    const CountedRecipe big(300, 250, false), small(40, 40, false);
    engine::DrawList list;
    list.screen = {W, H};
    auto add = [&](engine::Quad quad, engine::SpriteRef sprite) -> engine::DrawCommand& {
        engine::DrawCommand& c = list.commands.emplace_back();
        c.kind = engine::DrawKind::Rect;
        c.color = {1, 1, 1, 1};
        c.quad = quad;
        c.sprite = std::move(sprite);
        return c;
    };
    add(Box(0, 0, 300, 250), big.sprite);
    add(Box(320, 10, 360, 50), small.sprite);
    engine::DrawCommand& title = list.commands.emplace_back();
    title.kind = engine::DrawKind::Text;
    title.color = {0, 0, 0, 1};
    title.quad = Box(0, 250, 400, 300);
    title.text = "Level complete";
    title.fontSize = 44;
    painter.Paint(list, {1, 1, 1, 1});
    EXPECT_EQ(painter.cachedTextures(), 3u);

    // Still shown, a repaint elsewhere keeps all three.
    engine::Damage corner;
    corner.rects = {{380, 0, 20, 20}};
    painter.Paint(list, corner, {1, 1, 1, 1});
    EXPECT_EQ(painter.cachedTextures(), 3u);

    // The large picture's size changes every frame: it is stretched from the one it has.
    for (int step = 1; step <= 4; ++step) {
        list.commands[0].quad = Box(0, 0, 300 - 4 * step, 250 - 3 * step);
        painter.Paint(list, {1, 1, 1, 1});
    }
    EXPECT_EQ(*big.draws, 1) << "a texture for each step";

    const engine::DrawList shown = list;
    list.commands = {shown.commands[1]};  // the picture and the title gone
    painter.Paint(list, {1, 1, 1, 1});
    EXPECT_EQ(painter.cachedTextures(), 1u);
    list.commands.clear();
    painter.Paint(list, {1, 1, 1, 1});
    EXPECT_EQ(painter.cachedTextures(), 1u) << "a small picture stays a while";

    list = shown;
    painter.Paint(list, {1, 1, 1, 1});
    EXPECT_EQ(*big.draws, 2) << "drawn again when it comes back";
    EXPECT_EQ(*small.draws, 1);

    // A large picture without artwork shows its name, whose text is shown as long as it is.
    auto nameless = std::make_shared<engine::Sprite>();
    nameless->name = "12";
    list.commands = {shown.commands[1]};
    list.commands[0].sprite = nameless;
    list.commands[0].quad = Box(0, 0, 300, 300);
    painter.Paint(list, {1, 1, 1, 1});
    painter.Paint(list, corner, {1, 1, 1, 1});
    EXPECT_EQ(painter.cachedTextures(), 2u) << "the small picture and the name";
}

// The texts of every size come from one face per font file, set to each size in turn: a text
// made after texts of other sizes lands on the same pixels as one painted alone.
TEST_F(PainterTest, TextsOfManySizesPaintAsTextsOfOneSize) {
    auto text = [&](float size, const char* what, float y) {
        engine::DrawCommand& c = Add(engine::DrawKind::Text, {0, 0, 0, 1});
        c.quad = Box(0, y, kW, y + 40);
        c.text = what;
        c.fontSize = size;
        c.bold = size > 30;
    };
    text(22, "Score 120", 55);
    Paint();
    const std::vector<std::uint32_t> alone = pixels_;
    for (float first : {40.f, 17.f}) {
        painter_ = std::make_unique<engine::SdlPainter>(renderer_, app::Settings::Load().fontPath);
        list_.commands.clear();
        text(first, "Paused", 0);
        text(22, "Score 120", 55);
        text(first == 40 ? 17 : 40, "tap", 0);
        Paint();
        int differ = 0;
        for (int y = 50; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                differ += At(x, y) != (alone[std::size_t(kH - 1 - y) * kW + x] & 0xffffff);
        EXPECT_EQ(differ, 0) << "after a text of " << first << " pixels";
    }
}

}  // namespace
