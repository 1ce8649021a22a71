// The draw list: where things land, what colour they come out, in which order, and that a
// press reaches what is drawn on top.
#include <gtest/gtest.h>

#include <random>

#include "engine/Draw.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/headless/RecordingPainter.h"

using namespace engine;

namespace {

struct DrawFixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0, {1280, 720}};
    World world{backend, WorldConfig::Quiet()};

    GameObject& Canvas(int order = 0) {
        GameObject& c = world.CreateObject("Canvas" + std::to_string(order));
        auto& scaler = c.AddComponent<ScreenFitCanvas>();
        scaler.referenceResolution = {1280, 720};  // one canvas unit is one pixel
        scaler.sortingOrder = order;
        scaler.Apply();
        return c;
    }
    GameObject& Box(GameObject& parent, std::string name, Vec3 at, Vec2 size,
                    Color color = {1, 1, 1, 1}) {
        GameObject& o = world.CreateObject(std::move(name), &parent.transform());
        o.transform().localPosition = at;
        o.transform().SetSize(size);
        o.AddComponent<Image>().color = color;
        return o;
    }
    const DrawCommand& Only(const DrawList& list, const GameObject& o) {
        auto drawn = list.DrawnBy(o);
        EXPECT_EQ(drawn.size(), 1u) << o.name();
        static DrawCommand none;
        return drawn.empty() ? none : *drawn.front();
    }
};

void ExpectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 0.02f) << what;
    EXPECT_NEAR(a.y, b.y, 0.02f) << what;
}

// The pass keeps its own running matrix; it must put every corner where the transform's own
// arithmetic does, through anchors, stretched sizes, scales and rotations.
TEST_F(DrawFixture, CornersAgreeWithTheTransformsOnRandomTrees) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-300, 300), size(10, 400), scale(0.4f, 1.8f),
        angle(-180, 180), anchor(0, 1);
    GameObject& canvas = Canvas();
    std::vector<GameObject*> all{&canvas};
    for (int i = 0; i < 60; ++i) {
        GameObject* parent =
            all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)];
        GameObject& o =
            Box(*parent, "o" + std::to_string(i), {pos(rng), pos(rng), 0}, {size(rng), size(rng)});
        Transform& t = o.transform();
        if (i % 3 == 0) t.localRotationZ = angle(rng);
        if (i % 4 == 0) t.localScale = {scale(rng), scale(rng), 1};
        if (i % 5 == 0) {
            float lo = anchor(rng), hi = anchor(rng);
            t.anchorMin = {std::min(lo, hi), 0.2f};
            t.anchorMax = {std::max(lo, hi), 0.7f};
        }
        all.push_back(&o);
    }
    DrawList list = BuildDrawList(world);
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Transform& t = all[i]->transform();
        Vec2 h = t.size() * 0.5f;
        const Quad& q = Only(list, *all[i]).quad;
        Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        for (int k = 0; k < 4; ++k) {
            Vec3 w = t.TransformPoint({local[k].x, local[k].y, 0});
            ExpectNear(q.corners[k], {w.x, w.y}, all[i]->name().c_str());
        }
    }
}

TEST_F(DrawFixture, ColoursCarryGroupOpacityAndTheAnimationTint) {
    GameObject& canvas = Canvas();
    GameObject& panel = Box(canvas, "panel", {}, {800, 600}, {0.5f, 0.5f, 0.5f, 1});
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& card = Box(panel, "card", {}, {400, 300}, {1, 0.5f, 0.25f, 0.8f});
    card.AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& animator = card.AddComponent<Animator>();
    animator.AddState("Glow", {1.2f, 0, 0, {0.5f, 1, 1, 1}});
    animator.Play("Glow");
    GameObject& label = world.CreateObject("label", &card.transform());
    auto& text = label.AddComponent<Text>();
    text.text = "Paused";
    text.fontSize = 40;
    text.color = {0, 0, 0, 1};
    GameObject& hidden = Box(canvas, "hidden", {}, {10, 10}, {1, 1, 1, 0});
    GameObject& off = Box(canvas, "off", {}, {10, 10});
    off.GetComponent<Image>()->SetEnabled(false);

    DrawList list = BuildDrawList(world);
    EXPECT_EQ(Only(list, panel).color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // Groups multiply down the tree; the tint belongs to the animated object alone.
    EXPECT_EQ(Only(list, card).color, (Color{0.5f, 0.5f, 0.25f, 0.2f}));
    EXPECT_EQ(Only(list, label).color, (Color{0, 0, 0, 0.25f}));
    // The animation's scale reaches the children, text sizes included.
    EXPECT_NEAR(Only(list, card).quad.Bounds().Size().x, 480, 0.01f);
    EXPECT_NEAR(Only(list, label).fontSize, 48, 0.01f);
    EXPECT_TRUE(list.DrawnBy(hidden).empty());
    EXPECT_TRUE(list.DrawnBy(off).empty());
    // Invisible is not absent: a clear backdrop still catches presses.
    EXPECT_EQ(list.TopmostAt({640, 360}), &hidden);
}

// A button or check box that takes no press looks it (not interactable, switched off, or under a
// group that holds presses back): it and what it carries are drawn faded, and come back when it
// is usable again.
TEST_F(DrawFixture, AControlThatIsNotInteractableIsDrawnFaded) {
    GameObject& canvas = Canvas();
    GameObject& agree = Box(canvas, "agree", {0, -100, 0}, {300, 100});
    auto& button = agree.AddComponent<Button>();
    GameObject& caption = world.CreateObject("caption", &agree.transform());
    caption.AddComponent<Text>().text = "Agree";
    GameObject& box = Box(canvas, "box", {0, 100, 0}, {80, 80});
    auto& toggle = box.AddComponent<Toggle>();

    auto alphas = [&] {
        DrawList list = BuildDrawList(world);
        return std::array<float, 3>{Only(list, agree).color.a, Only(list, caption).color.a,
                                    Only(list, box).color.a};
    };
    EXPECT_EQ(alphas(), (std::array<float, 3>{1, 1, 1}));
    button.interactable = false;
    toggle.interactable = false;
    const auto faded = alphas();
    for (float a : faded) {
        EXPECT_LT(a, 0.6f);
        EXPECT_GT(a, 0.3f) << "still there to be read";
    }
    button.interactable = true;
    toggle.interactable = true;
    EXPECT_EQ(alphas(), (std::array<float, 3>{1, 1, 1}));

    // Switched off, or held back by a group above, it takes no press either, and looks so.
    button.SetEnabled(false);
    toggle.SetEnabled(false);
    EXPECT_EQ(alphas(), faded);
    button.SetEnabled(true);
    toggle.SetEnabled(true);
    auto& held = canvas.AddComponent<CanvasGroup>();
    held.interactable = false;
    EXPECT_FALSE(button.Pressable());
    EXPECT_EQ(alphas(), faded);
    held.interactable = true;
    EXPECT_EQ(alphas(), (std::array<float, 3>{1, 1, 1}));
}

TEST_F(DrawFixture, OrderFollowsCanvasesThenTheTreeAndPressesReachTheTop) {
    GameObject& front = Canvas(5);
    GameObject& back = Canvas(0);
    GameObject& under = Box(back, "under", {}, {300, 300});
    GameObject& sibling = Box(back, "sibling", {100, 0, 0}, {300, 300});
    GameObject& over = Box(front, "over", {-100, 0, 0}, {100, 100});
    DrawList list = BuildDrawList(world);
    std::vector<const GameObject*> order;
    for (const DrawCommand& c : list.commands) order.push_back(c.source);
    EXPECT_EQ(order, (std::vector<const GameObject*>{&under, &sibling, &over}));

    struct Probe {
        Vec2 at;
        GameObject* top;
    };
    for (auto [at, top] : {Probe{{540, 360}, &over}, Probe{{700, 360}, &sibling},
                           Probe{{500, 450}, &under}, Probe{{100, 100}, nullptr}}) {
        EXPECT_EQ(world.HitTest(at), top) << at.x << "," << at.y;
        EXPECT_EQ(list.TopmostAt(at), top);
    }
    // Raising a sibling changes both what is drawn last and what a press reaches.
    under.transform().SetAsLastSibling();
    EXPECT_EQ(world.HitTest({700, 360}), &under);
    EXPECT_EQ(BuildDrawList(world).commands[1].source, &under);
}

TEST_F(DrawFixture, GroupsThatLetPressesThroughAndTiltedShapes) {
    GameObject& canvas = Canvas();
    GameObject& base = Box(canvas, "base", {}, {600, 600});
    GameObject& glass = Box(canvas, "glass", {}, {600, 600}, {0, 0, 0, 0.3f});
    glass.AddComponent<CanvasGroup>().blocksRaycasts = false;
    EXPECT_EQ(world.HitTest({640, 360}), &base);

    // A diamond: its corner region inside the bounding box is not the diamond.
    GameObject& diamond = Box(canvas, "diamond", {}, {200, 200});
    diamond.transform().localRotationZ = 45;
    EXPECT_EQ(world.HitTest({640, 360 + 130}), &diamond);
    EXPECT_EQ(world.HitTest({640 + 90, 360 + 90}), &base);
}

TEST_F(DrawFixture, MasksClipDrawingAndPresses) {
    GameObject& canvas = Canvas();
    GameObject& window = Box(canvas, "window", {}, {200, 200});
    window.AddComponent<RectMask>();
    GameObject& wide = Box(window, "wide", {}, {1000, 50});
    GameObject& after = Box(canvas, "after", {-400, 0, 0}, {50, 50});
    DrawList list = BuildDrawList(world);
    std::vector<DrawKind> kinds;
    for (const DrawCommand& c : list.commands) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<DrawKind>{DrawKind::Clip, DrawKind::Rect, DrawKind::Rect,
                                            DrawKind::Clip, DrawKind::Rect}));
    EXPECT_TRUE(list.commands[0].clipOn);
    EXPECT_EQ(list.commands[0].quad.Bounds().min, (Vec2{540, 260}));
    EXPECT_FALSE(list.commands[3].clipOn);
    EXPECT_EQ(list.commands[4].source, &after);
    EXPECT_EQ(world.HitTest({700, 360}), &wide);
    EXPECT_EQ(world.HitTest({900, 360}), nullptr);  // drawn outside the mask: clipped away
}

// Two buttons 100 wide with a 40 gap between them, each reaching 20 past its rectangle: half the
// 140 pitch from its centre.
struct ReachFixture : DrawFixture {
    GameObject& canvas = Canvas();
    GameObject& left = Tile("left", -70);
    GameObject& right = Tile("right", 70);

    GameObject& Tile(std::string name, float x) {
        GameObject& o = Box(canvas, std::move(name), {x, 0, 0}, {100, 100});
        o.AddComponent<Button>().pressReach = {20, 20};
        return o;
    }
    // What a press at a point relative to the screen's centre reaches.
    GameObject* At(float x, float y) const {
        PressResult r = world.ControlUnder({640 + x, 360 + y});
        return r.button ? &r.button->gameObject() : nullptr;
    }
};

TEST_F(ReachFixture, APressInTheGapGoesToTheNearestButtonWithinItsReach) {
    struct Probe {
        float x, y;
        GameObject* reaches;
    };
    for (auto [x, y, reaches] : {
             Probe{-70, 0, &left},     // on it
             Probe{-5, 0, &left},      // the gap's left half
             Probe{5, 0, &right},      // its right half
             Probe{15, 55, &right},    // beside and above the gap, diagonally
             Probe{-120, 45, &left},   // the corner of the reach
             Probe{-141, 0, nullptr},  // past half the pitch
             Probe{0, 71, nullptr},
         })
        EXPECT_EQ(At(x, y), reaches) << x << "," << y;
    EXPECT_EQ(world.ControlUnder({640 + 5, 360}).hit, &right)
        << "the press lands on what it reached";

    // The one input path: a press the platform delivers runs the reached button's handlers.
    int pressed = 0;
    right.GetComponent<Button>()->AddListener([&] { ++pressed; });
    backend.Press({640 + 8, 360 - 30});
    world.Step();
    EXPECT_EQ(pressed, 1);
}

TEST_F(ReachFixture, WhatLiesOverTheGapOrHidesAButtonStopsTheReach) {
    Box(Canvas(-1), "beneath", {}, {1000, 600});
    EXPECT_EQ(At(-5, 0), &left) << "a picture beneath the buttons does not stop the reach";

    // A cleared tile draws nothing: the gap beside it reaches only its shown neighbour.
    right.GetComponent<Image>()->color.a = 0;
    EXPECT_EQ(At(-5, 0), &left);
    EXPECT_EQ(At(5, 0), nullptr);
    right.GetComponent<Image>()->color.a = 1;

    // Presses through a group that lets them pass do not reach.
    auto& glass = left.AddComponent<CanvasGroup>();
    glass.blocksRaycasts = false;
    EXPECT_EQ(At(-5, 0), nullptr);
    glass.blocksRaycasts = true;

    // A mask clips the reach as it clips the buttons' presses.
    GameObject& window = Box(canvas, "window", {-70, 0, 0}, {110, 300});
    window.GetComponent<Image>()->raycastTarget = false;
    window.AddComponent<RectMask>();
    left.transform().SetParent(&window.transform(), false);
    left.transform().localPosition = {};
    EXPECT_EQ(At(-20, 0), &left);
    EXPECT_EQ(At(-5, 0), nullptr) << "outside the mask";

    // A backdrop over everything takes the press, and the buttons beneath get nothing.
    Box(canvas, "backdrop", {}, {1280, 720}, {0, 0, 0, 0.5f});
    EXPECT_EQ(At(5, 0), nullptr);
    EXPECT_EQ(world.ControlUnder({640 + 5, 360}).hit, world.Find("backdrop"));
}

TEST_F(DrawFixture, PicturesBarsAndLines) {
    GameObject& canvas = Canvas();
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "7";
    sprite->width = 100;
    sprite->height = 50;
    GameObject& tile = Box(canvas, "tile", {}, {200, 200});
    tile.GetComponent<Image>()->sprite = sprite;
    tile.GetComponent<Image>()->preserveAspect = true;

    GameObject& bar = Box(canvas, "bar", {0, -300, 0}, {400, 20});
    auto& progress = bar.AddComponent<ProgressBar>();
    progress.SetValue(0.25f);

    GameObject& route = world.CreateObject("route", &canvas.transform());
    route.transform().localScale = {2, 2, 1};
    auto& line = route.AddComponent<LineRenderer>();
    line.positions = {{0, 0, 0}, {50, 0, 0}, {50, 25, 0}};
    line.startWidth = line.endWidth = 10;

    DrawList list = BuildDrawList(world);
    const DrawCommand& picture = Only(list, tile);
    EXPECT_EQ(picture.sprite, sprite);
    EXPECT_EQ(picture.quad.Bounds().min, (Vec2{540, 310}));  // 200 x 100, centred
    EXPECT_EQ(picture.quad.Bounds().max, (Vec2{740, 410}));

    auto barCommands = list.DrawnBy(bar);
    ASSERT_EQ(barCommands.size(), 2u);  // the track, then the fill from the left edge
    EXPECT_EQ(barCommands[1]->quad.Bounds().min, (Vec2{440, 50}));
    EXPECT_EQ(barCommands[1]->quad.Bounds().max, (Vec2{540, 70}));
    EXPECT_EQ(barCommands[1]->color, progress.fillColor);

    const DrawCommand& drawnLine = Only(list, route);
    EXPECT_EQ(drawnLine.kind, DrawKind::Line);
    EXPECT_EQ(drawnLine.points, (std::vector<Vec2>{{640, 360}, {740, 360}, {740, 410}}));
    EXPECT_FLOAT_EQ(drawnLine.startWidth, 20);
}

TEST_F(DrawFixture, TheHeadlessBackEndRecordsFramesWhenAsked) {
    GameObject& canvas = Canvas();
    GameObject& box = Box(canvas, "box", {}, {100, 100});
    world.Step();
    EXPECT_TRUE(backend.lastFrame().commands.empty());
    backend.SetPainter(std::make_unique<RecordingPainter>());
    world.Step();
    ASSERT_EQ(backend.lastFrame().commands.size(), 1u);
    DrawList before = backend.lastFrame();
    world.Step();
    EXPECT_TRUE(before.SameCommands(backend.lastFrame()));  // nothing moved
    box.transform().localPosition.x += 1;
    world.Step();
    EXPECT_FALSE(before.SameCommands(backend.lastFrame()));
}

}  // namespace
