// Pictures drawn ahead, while the page is idle: which the scene may show (its hidden panels'
// too), and how the painter draws them one at a time and keeps them for the frame that shows
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/web/CanvasPainter.h"
#include "engine/backend/web/ScenePictures.h"

using namespace engine;

namespace {

SpriteRef Picture(std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = s->height = 2;
    s->pixels.assign(4, 0xff336699u);
    return s;
}

std::vector<std::string> Names(const std::vector<SpriteRef>& sprites) {
    std::vector<std::string> out;
    for (const SpriteRef& s : sprites) out.push_back(s->name);
    return out;
}

// Hidden panels count, a picture shown twice is listed once, a bar's fill is a picture, and
// what has no picture or is destroyed is left out.
TEST(ScenePictures, EveryPictureUnderTheShownRootsHiddenOnesIncludedEachOnce) {
    HeadlessBackend backend{1.0 / 60.0, {1280, 720}};
    World world{backend, WorldConfig::Quiet()};
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<ScreenFitCanvas>();
    const SpriteRef back = Picture("back"), card = Picture("card"), fill = Picture("fill");
    canvas.AddComponent<Image>().sprite = back;
    GameObject& panel = world.CreateObject("Panel", &canvas.transform());
    panel.AddComponent<Image>().sprite = card;
    panel.SetActive(false);
    GameObject& again = world.CreateObject("Again", &panel.transform());
    again.AddComponent<Image>().sprite = back;
    world.CreateObject("Bar", &panel.transform()).AddComponent<ProgressBar>().fillSprite = fill;
    world.CreateObject("Plain", &canvas.transform()).AddComponent<Image>();
    GameObject& gone = world.CreateObject("Gone", &canvas.transform());
    gone.AddComponent<Image>().sprite = Picture("gone");
    world.Destroy(gone);
    GameObject& hiddenRoot = world.CreateObject("HiddenRoot");
    hiddenRoot.AddComponent<Image>().sprite = Picture("hidden root");
    hiddenRoot.SetActive(false);
    world.Step();

    EXPECT_EQ(Names(ScenePictures(world)), (std::vector<std::string>{"back", "card", "fill"}));
}

struct CountingCanvas : Canvas2D {
    std::vector<std::string> added;
    std::vector<int> dropped;
    int next = 1;
    void Resize(int, int) override {}
    void BeginFrame(std::span<const PixelRect>) override {}
    void EndFrame() override {}
    void ClipTo(const Rect&) override {}
    void ClipOff() override {}
    void Fill(const CanvasMatrix&, Color) override {}
    void Picture(int, const CanvasMatrix&, Color) override {}
    void Text(std::string_view, const Rect&, float, bool, TextAlign, Color,
              const PixelRect&) override {}
    void Line(std::span<const Vec2>, float, float, Color) override {}
    int AddPicture(const Sprite& s) override {
        if (s.name == "refused") return 0;
        added.push_back(s.name);
        return next++;
    }
    void DropPicture(int picture) override { dropped.push_back(picture); }
};

// One picture a call, the first not kept; a picture the canvas refuses is not tried again (the
// page would otherwise call back for it forever); pictures kept this way stay while they are
// still asked for, though no frame shows them, and go once they are not.
TEST(CanvasPainter, DrawsAheadOnePictureACallAndKeepsThemWhileAskedFor) {
    CountingCanvas canvas;
    CanvasPainter painter(canvas);
    const std::vector<SpriteRef> scene{Picture("a"), Picture("refused"), Picture("b")};
    std::vector<std::string> calls;
    for (int i = 0; i < 10 && painter.DrawAhead(scene); ++i)
        calls.push_back(std::to_string(painter.pictures()));
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(canvas.added, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(painter.DrawAhead(scene));

    DrawList empty;
    empty.screen = {100, 100};
    for (int frame = 0; frame < 1300; ++frame) {
        painter.Paint(empty, Damage::Whole(empty.screen), {0, 0, 0, 1});
        if (frame % 100 == 0) {
            EXPECT_FALSE(painter.DrawAhead(scene));
        }
    }
    EXPECT_EQ(painter.pictures(), 2u) << "still in the scene";
    EXPECT_TRUE(canvas.dropped.empty());

    for (int frame = 0; frame < 700; ++frame)
        painter.Paint(empty, Damage::Whole(empty.screen), {0, 0, 0, 1});
    EXPECT_EQ(painter.pictures(), 0u) << "no longer asked for";
}

}  // namespace
