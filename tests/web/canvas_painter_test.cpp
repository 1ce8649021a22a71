// The web painter's decisions, on a canvas that writes down what it is asked: where each
// command lands once the screen's y runs down, what a damaged frame repaints, and how long
// pictures are kept on the page's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/web/CanvasPainter.h"

using namespace engine;

namespace {

struct RecordingCanvas : Canvas2D {
    std::vector<std::string> calls;
    std::vector<CanvasMatrix> matrices;  // of every Fill and Picture, in order
    std::vector<PixelRect> areas;        // of the last BeginFrame
    std::vector<Vec2> linePoints;
    int nextPicture = 1;
    std::vector<int> dropped;

    void Resize(int w, int h) override {
        calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
    void BeginFrame(std::span<const PixelRect> a) override {
        areas.assign(a.begin(), a.end());
        calls.push_back("begin " + std::to_string(a.size()));
    }
    void EndFrame() override { calls.push_back("end"); }
    void ClipTo(const Rect& r) override {
        calls.push_back("clip " + std::to_string(int(r.min.x)) + "," +
                        std::to_string(int(r.min.y)) + "," + std::to_string(int(r.max.x)) + "," +
                        std::to_string(int(r.max.y)));
    }
    void ClipOff() override { calls.push_back("unclip"); }
    void Fill(const CanvasMatrix& m, Color) override {
        matrices.push_back(m);
        calls.push_back("fill");
    }
    void Picture(int picture, const CanvasMatrix& m, Color) override {
        matrices.push_back(m);
        calls.push_back("picture " + std::to_string(picture));
    }
    void Text(std::string_view text, const Rect&, float, bool, TextAlign, Color,
              const PixelRect& footprint) override {
        calls.push_back("text " + std::string(text));
        textFootprint = footprint;
    }
    PixelRect textFootprint;
    void Line(std::span<const Vec2> points, float, float, Color) override {
        linePoints.assign(points.begin(), points.end());
        calls.push_back("line");
    }
    int AddPicture(const Sprite& s) override {
        calls.push_back("add " + s.name);
        return nextPicture++;
    }
    void DropPicture(int picture) override { dropped.push_back(picture); }
    bool KeepBackdrop() override {
        calls.push_back("keep backdrop");
        return true;
    }
    void PaintBackdrop() override { calls.push_back("backdrop"); }
    void DropBackdrop() override { calls.push_back("drop backdrop"); }

    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

Vec2 Apply(const CanvasMatrix& m, Vec2 p) {
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

Quad Box(float x, float y, float w, float h) {
    return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

SpriteRef Picture(std::string name, int w = 2, int h = 2) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = w;
    s->height = h;
    s->pixels.assign(std::size_t(w) * std::size_t(h), 0xff336699u);
    return s;
}

DrawCommand RectOf(Quad q, SpriteRef sprite = nullptr, Color color = {1, 1, 1, 1}) {
    DrawCommand c;
    c.kind = DrawKind::Rect;
    c.quad = q;
    c.sprite = std::move(sprite);
    c.color = color;
    return c;
}

DrawList ListOf(std::vector<DrawCommand> commands, ScreenSize screen = {400, 300}) {
    DrawList list;
    list.screen = screen;
    list.commands = std::move(commands);
    return list;
}

// The unit square's corners land on the quad's, with the canvas's y running down from the top:
// upright, turned and mirrored quads alike.
TEST(CanvasPainter, TheUnitSquareLandsOnTheQuadsCornersWithYDown) {
    const float h = 300;
    Quad turned{{{200, 100}, {240, 140}, {200, 180}, {160, 140}}};  // a diamond
    Quad mirrored{{{50, 10}, {10, 10}, {10, 30}, {50, 30}}};        // flipped left to right
    for (const Quad& q : {Box(10, 20, 100, 50), turned, mirrored}) {
        const CanvasMatrix m = CanvasPainter::UnitSquareOnto(q, h);
        auto flip = [h](Vec2 p) { return Vec2{p.x, h - p.y}; };
        const Vec2 expected[4] = {flip(q.corners[3]), flip(q.corners[2]), flip(q.corners[0]),
                                  flip(q.corners[1])};
        const Vec2 unit[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 got = Apply(m, unit[i]);
            EXPECT_NEAR(got.x, expected[i].x, 1e-3) << i;
            EXPECT_NEAR(got.y, expected[i].y, 1e-3) << i;
        }
    }
}

TEST(CanvasPainter, AWholeFramePaintsTheBackgroundThenEveryCommandInOrder) {
    RecordingCanvas canvas;
    CanvasPainter painter(canvas);
    const SpriteRef card = Picture("card");
    auto recipe = std::make_shared<Sprite>();
    recipe->name = "drawn";
    recipe->width = recipe->height = 4;
    recipe->draw = [](int w, int h, std::uint32_t* out) { std::fill_n(out, w * h, 0xff102030u); };
    const SpriteRef drawn = recipe;
    DrawCommand label;
    label.kind = DrawKind::Text;
    label.quad = Box(0, 0, 100, 40);
    label.text = "Stage\n5";
    label.fontSize = 20;
    label.color = {0, 0, 0, 1};
    DrawCommand clipOn;
    clipOn.kind = DrawKind::Clip;
    clipOn.clipOn = true;
    clipOn.quad = Box(10, 200, 50, 60);
    DrawCommand clipOff;
    clipOff.kind = DrawKind::Clip;
    DrawCommand route;
    route.kind = DrawKind::Line;
    route.points = {{0, 0}, {100, 50}};
    route.startWidth = route.endWidth = 4;
    route.color = {1, 0, 0, 1};
    DrawList list = ListOf({RectOf(Box(0, 0, 400, 300)),  // a plain fill
                            RectOf(Box(5, 5, 20, 20), card), clipOn, label, clipOff,
                            RectOf(Box(5, 5, 20, 20), card, {1, 1, 1, 0}),      // invisible
                            RectOf(Box(5, 5, 20, 20), Picture("blank", 0, 0)),  // no pixels
                            RectOf(Box(30, 5, 20, 20), drawn),  // drawn by its recipe
                            route});

    painter.Paint(list, Damage::Whole(list.screen), {0, 0, 0, 1});

    EXPECT_EQ(canvas.Take(),
              (std::vector<std::string>{"resize 400x300", "begin 1", "fill", "fill", "add card",
                                        "picture 1", "clip 10,40,60,100", "text Stage\n5", "unclip",
                                        "fill", "add drawn", "picture 2", "line", "end"}));
    EXPECT_EQ(canvas.areas, (std::vector<PixelRect>{{0, 0, 400, 300}}));
    EXPECT_EQ(canvas.textFootprint, Footprint(list.commands[3], 300)) << "a text stays in bounds";
    EXPECT_EQ(canvas.linePoints, (std::vector<Vec2>{{0, 300}, {100, 250}}));

    // The next frame finds the picture already on the page's side.
    painter.Paint(list, Damage::Whole(list.screen), {0, 0, 0, 1});
    EXPECT_EQ(canvas.Take()[3], "picture 1");
    EXPECT_EQ(painter.pictures(), 2u);
}

// Damage: the frame paints inside the damaged rectangles and leaves out the pictures and lines
// whose footprint misses them; no damage paints nothing, and a new screen size paints all.
TEST(CanvasPainter, ADamagedFramePaintsOnlyWhatReachesTheDamage) {
    RecordingCanvas canvas;
    CanvasPainter painter(canvas);
    DrawCommand far;
    far.kind = DrawKind::Line;
    far.points = {{300, 250}, {390, 290}};
    far.startWidth = far.endWidth = 2;
    far.color = {1, 1, 1, 1};
    DrawList list = ListOf({RectOf(Box(0, 0, 100, 100), Picture("near")),
                            RectOf(Box(200, 200, 50, 50), Picture("away")), far});
    painter.Paint(list, Damage::Whole(list.screen), {0, 0, 0, 1});
    canvas.Take();

    // Rows from the top: 260 to 280 is near the bottom of the screen, where "near" lies.
    Damage damage{{{10, 260, 20, 20}, {395, 100, 40, 10}}};
    painter.Paint(list, damage, {0, 0, 0, 1});
    EXPECT_EQ(canvas.Take(), (std::vector<std::string>{"begin 2", "fill", "picture 1", "end"}));
    EXPECT_EQ(canvas.areas, (std::vector<PixelRect>{{10, 260, 20, 20}, {395, 100, 5, 10}}))
        << "kept inside the screen";

    painter.Paint(list, Damage{}, {0, 0, 0, 1});
    EXPECT_TRUE(canvas.Take().empty());

    list.screen = {800, 600};
    painter.Paint(list, damage, {0, 0, 0, 1});
    const auto calls = canvas.Take();
    EXPECT_EQ(calls.front(), "resize 800x600");
    EXPECT_EQ(canvas.areas, (std::vector<PixelRect>{{0, 0, 800, 600}}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "line"), 1);
}

// A picture leaves the page's side when its sprite is gone or when nothing has drawn it for a
// long while; one still on the screen stays even while damage keeps repainting elsewhere.
TEST(CanvasPainter, PicturesAreDroppedWhenTheirSpriteGoesOrLongUnused) {
    RecordingCanvas canvas;
    CanvasPainter painter(canvas);
    SpriteRef kept = Picture("kept");
    {
        const DrawList both = ListOf(
            {RectOf(Box(0, 0, 10, 10), kept), RectOf(Box(50, 50, 10, 10), Picture("passing"))});
        painter.Paint(both, Damage::Whole(both.screen), {0, 0, 0, 1});
        ASSERT_EQ(painter.pictures(), 2u);
    }  // the scene that showed "passing" is gone, and its picture with it
    const DrawList still = ListOf({RectOf(Box(0, 0, 10, 10), kept)});
    const Damage elsewhere{{{200, 20, 10, 10}}};
    for (int frame = 0; frame < 60; ++frame) painter.Paint(still, elsewhere, {0, 0, 0, 1});
    EXPECT_EQ(canvas.dropped, (std::vector<int>{2}));
    EXPECT_EQ(painter.pictures(), 1u);

    for (int frame = 0; frame < 1200; ++frame) painter.Paint(still, elsewhere, {0, 0, 0, 1});
    EXPECT_EQ(painter.pictures(), 1u) << "on the screen all along";

    const DrawList empty = ListOf({});
    for (int frame = 0; frame < 700; ++frame)
        painter.Paint(empty, Damage::Whole(empty.screen), {0, 0, 0, 1});
    EXPECT_EQ(canvas.dropped, (std::vector<int>{2, 1}));
    EXPECT_EQ(painter.pictures(), 0u);
}

// A panel fading over a still board: the second whole frame with the board unchanged keeps the
// board as a backdrop (cut where no clip is open), the next frames paint the backdrop and the
// panel only, and a change under the panel lets the backdrop go and paints everything again.
TEST(CanvasPainter, AStillBottomUnderAChangingTopIsKeptAsABackdrop) {
    RecordingCanvas canvas;
    CanvasPainter painter(canvas);
    const SpriteRef tile = Picture("tile");
    auto frame = [&](float panelAlpha, float firstTileX) {
        std::vector<DrawCommand> commands;
        for (int i = 0; i < 20; ++i)
            commands.push_back(RectOf(Box(i == 0 ? firstTileX : float(i) * 12, 10, 10, 10), tile));
        DrawCommand clip;
        clip.kind = DrawKind::Clip;
        clip.clipOn = true;
        clip.quad = Box(0, 0, 400, 300);
        commands.push_back(clip);
        commands.push_back(RectOf(Box(0, 0, 400, 300), nullptr, {1, 1, 1, 1}));  // still, clipped
        commands.push_back(RectOf(Box(0, 0, 400, 300), nullptr, {0, 0, 0, panelAlpha}));
        clip.clipOn = false;
        commands.push_back(clip);
        return ListOf(std::move(commands));
    };
    auto count = [](const std::vector<std::string>& calls, const std::string& what) {
        return std::count(calls.begin(), calls.end(), what);
    };
    DrawList first = frame(0.2f, 0);
    painter.Paint(first, Damage::Whole(first.screen), {0, 0, 0, 1});
    std::vector<std::string> calls = canvas.Take();
    EXPECT_EQ(count(calls, "keep backdrop"), 0) << "nothing to compare with yet";

    DrawList second = frame(0.4f, 0);
    painter.Paint(second, Damage::Whole(second.screen), {0, 0, 0, 1});
    calls = canvas.Take();
    ASSERT_EQ(count(calls, "keep backdrop"), 1);
    const auto kept = std::find(calls.begin(), calls.end(), "keep backdrop");
    EXPECT_EQ(std::count(calls.begin(), kept, "picture 1"), 20) << "the board, then the copy";
    EXPECT_EQ(*std::next(kept), "clip 0,0,400,300") << "cut before the clip opens";

    for (float alpha : {0.6f, 0.8f}) {
        DrawList next = frame(alpha, 0);
        painter.Paint(next, Damage::Whole(next.screen), {0, 0, 0, 1});
        EXPECT_EQ(canvas.Take(),
                  (std::vector<std::string>{"begin 1", "backdrop", "clip 0,0,400,300", "fill",
                                            "fill", "unclip", "end"}));
    }
    EXPECT_EQ(painter.pictures(), 1u) << "the board's picture is kept while the backdrop shows it";

    DrawList moved = frame(0.8f, 4);
    painter.Paint(moved, Damage{{{0, 280, 20, 20}}}, {0, 0, 0, 1});
    calls = canvas.Take();
    EXPECT_EQ(calls.front(), "drop backdrop");
    EXPECT_EQ(count(calls, "backdrop"), 0);
    EXPECT_EQ(calls[2], "fill") << "the background, painted again";
}

}  // namespace
