// What a frame of the game screen shows, read from the engine's draw list: the pictures where the
// layout puts the tiles, a popup dimming the board, and a pair played by keyboard alone.
#include <gtest/gtest.h>

#include "engine/Draw.h"
#include "removal_hint_fixture.h"

namespace {

using removal_hint::Options;
using removal_hint::Screen;

// Repeats the check on a wide and a tall screen, because the layout has to hold on both.
TEST(ScreenDraw, EveryPictureIsDrawnWhereItsTileIs) {
    for (auto shape : {game_test::kWide, game_test::kTall}) {
        Screen screen(Options{.level = 26, .screen = shape});
        engine::DrawList list = engine::BuildDrawList(screen.world);
        for (int r = 0; r < screen.rows(); ++r)
            for (int c = 0; c < screen.columns(); ++c) {
                engine::GameObject& tile = screen.tile(r, c);
                auto drawn = list.DrawnBy(tile);
                // Stops the test here if the tile drew nothing, as the next lines read the first
                // entry.
                ASSERT_EQ(drawn.size(), 1u) << tile.name();
                EXPECT_EQ(drawn[0]->sprite, screen.image(tile).sprite) << tile.name();
                engine::Vec2 want = tile.transform().WorldRect().Center();
                engine::Vec2 got = drawn[0]->quad.Center();
                // Half a pixel of play allows for rounding between layout and drawing.
                EXPECT_NEAR(got.x, want.x, 0.5f) << tile.name();
                EXPECT_NEAR(got.y, want.y, 0.5f) << tile.name();
                // The centre alone would not reveal a picture that sticks out of the screen, so
                // the bounds are checked as well.
                engine::Rect r2 = drawn[0]->quad.Bounds();
                EXPECT_GE(r2.min.x, 0);
                EXPECT_GE(r2.min.y, 0);
                EXPECT_LE(r2.max.x, float(shape.width));
                EXPECT_LE(r2.max.y, float(shape.height));
            }
    }
}

// Index of the last command that covers the point with something at least half opaque.
std::ptrdiff_t LastCovering(const engine::DrawList& list, engine::Vec2 p, float minAlpha) {
    // Counts down with the decrement inside the test, because an unsigned index cannot go below 0.
    // An empty list skips the loop.
    for (std::size_t i = list.commands.size(); i-- > 0;) {
        const engine::DrawCommand& c = list.commands[i];
        if (c.kind == engine::DrawKind::Rect && c.color.a >= minAlpha && c.quad.Contains(p))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

TEST(ScreenDraw, AShownPopupDimsTheBoardAndTakesTheKeyboard) {
    Screen screen;
    engine::GameObject& corner = screen.tile(0, 0);  // outside every popup's card
    const engine::Vec2 at = corner.transform().WorldRect().Center();
    // The distance from the start of the command array is the drawing position. It is valid just
    // for the list passed in, so each list needs its own call.
    auto tileIndex = [&](const engine::DrawList& list) {
        return list.DrawnBy(corner).front() - list.commands.data();
    };

    engine::DrawList before = engine::BuildDrawList(screen.world);
    // With no popup, the tile itself is the topmost thing at its centre.
    EXPECT_EQ(LastCovering(before, at, 0.5f), tileIndex(before));

    screen.Press(*screen.world.Find("Pause_Btn"));
    // Gives the popup a second of game time to finish appearing.
    screen.world.RunFor(1.0);
    engine::DrawList after = engine::BuildDrawList(screen.world);
    std::ptrdiff_t dim = LastCovering(after, at, 0.5f);
    // Later commands are drawn on top. Passing this also rules out the -1 for "nothing found", so
    // the cast below yields a real index.
    ASSERT_GT(dim, tileIndex(after)) << "something is drawn over the board";
    const engine::DrawCommand& backdrop = after.commands[static_cast<std::size_t>(dim)];
    EXPECT_EQ(backdrop.source->name(), "Pause_Panel");
    EXPECT_LT(backdrop.color.r + backdrop.color.g + backdrop.color.b, 0.3f) << "dark";
    EXPECT_LT(backdrop.color.a, 1.0f) << "the board still shows through";
    engine::Rect board = screen.board().S->transform().WorldRect();
    EXPECT_TRUE(backdrop.quad.Contains(board.min) && backdrop.quad.Contains(board.max));

    // The keyboard reaches only the popup's buttons now.
    screen.backend.TapKey(engine::KeyCode::Down);
    screen.world.Step();
    engine::Component* framed = screen.world.focus().framed(engine::BuildDrawList(screen.world));
    ASSERT_NE(framed, nullptr);
    // Climbs from the framed component towards the root and ends with null if the panel is not
    // among its ancestors.
    engine::Transform* up = &framed->transform();
    while (up && up->gameObject().name() != "Pause_Panel") up = up->parent();
    EXPECT_NE(up, nullptr) << framed->gameObject().name() << " is not on the pause panel";
}

// The hint button takes no press while its hint shows, and looks so until a tile is touched.
TEST(ScreenDraw, TheHintButtonLooksUnusableWhileItsHintShows) {
    Screen screen;
    engine::GameObject& hint = *screen.world.Find("Hint_Btn");
    auto alpha = [&] {
        const engine::DrawList list = engine::BuildDrawList(screen.world);
        const auto drawn = list.DrawnBy(hint);
        return drawn.empty() ? -1.0f : drawn.front()->color.a;
    };
    const float usable = alpha();
    ASSERT_GT(usable, 0.9f);
    screen.Press(hint);
    screen.world.Step();
    EXPECT_FALSE(hint.GetComponent<engine::Button>()->Pressable());
    EXPECT_LT(alpha(), usable * 0.6f);
    // The hint shows until a tile is touched.
    screen.world.RunFor(2.5);
    EXPECT_LT(alpha(), usable * 0.6f);
    screen.Press(screen.tile(0, 0));
    screen.world.Step();
    EXPECT_TRUE(hint.GetComponent<engine::Button>()->Pressable());
    EXPECT_FLOAT_EQ(alpha(), usable);
}

TEST(ScreenDraw, AJoinablePairPlayedByKeyboardLeavesTwoEmptyCells) {
    Screen screen;
    screen.FillUnjoinable();
    // Two neighbours in the top row get the same picture on a board that otherwise offers no pair.
    screen.Set(0, 3, 21);
    screen.Set(0, 4, 21);
    screen.RebuildLists();
    using engine::KeyCode;
    // The first arrow shows the frame on the board's first tile; then along the top row.
    for (KeyCode k : {KeyCode::Right, KeyCode::Right, KeyCode::Right, KeyCode::Right,
                      KeyCode::Return, KeyCode::Right, KeyCode::Space}) {
        // A step per key makes them separate presses. The first Right shows the frame on (0, 0),
        // three more bring it to (0, 3), Return picks that tile, Right moves to (0, 4) and Space
        // picks it.
        screen.backend.TapKey(k);
        screen.world.Step();
    }
    // An empty picture name stands for an empty cell.
    EXPECT_EQ(screen.pictureName(0, 3), "");
    EXPECT_EQ(screen.pictureName(0, 4), "");
    EXPECT_EQ(screen.pictureName(0, 2), std::to_string((2 % 20) + 1)) << "neighbours stay";
    EXPECT_GT(screen.controller().Score, 0);
}

}  // namespace
