// Keyboard play: the focus frame over what a player could press, moved by the arrows and Tab,
// pressed with Enter or Space through the pointer's path; Escape as the back key.
#include "engine/Focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "support/CanvasWorld.h"

using namespace engine;

namespace {

// A 3 x 3 board of tiles "r,c" with a column of two buttons to its left.
struct FocusFixture : ::testing::Test, testsupport::CanvasWorld {
    std::vector<std::string> pressed;

    void SetUp() override {
        GameObject& column = world.CreateObject("Column", &canvas->transform());
        Control(column, "Hint", {-500, 0, 0});
        Control(column, "Pause", {-500, -150, 0});
        GameObject& board = world.CreateObject("Board", &canvas->transform());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Control(board, std::to_string(r) + "," + std::to_string(c),
                        {float(c - 1) * 120, float(1 - r) * 120, 0});
    }
    GameObject& Control(GameObject& parent, std::string name, Vec3 at) {
        GameObject& o = world.CreateObject(name, &parent.transform());
        o.transform().localPosition = at;
        o.transform().SetSize({100, 100});
        o.AddComponent<Image>();
        o.AddComponent<Button>().AddListener([this, name] { pressed.push_back(name); });
        return o;
    }
    void Keys(std::initializer_list<KeyCode> keys, bool shift = false) {
        for (KeyCode k : keys) backend.TapKey(k, shift);
        world.Step();
    }
    std::string Framed() {
        Component* c = world.focus().framed(BuildDrawList(world));
        return c ? c->gameObject().name() : "";
    }
};

TEST_F(FocusFixture, ArrowsWalkTheBoardAndTabSwitchesToTheButtons) {
    EXPECT_EQ(Framed(), "");  // no frame until a key asks for it
    Keys({KeyCode::Right});
    EXPECT_EQ(Framed(), "0,0");  // the largest group, first in reading order

    struct Step {
        KeyCode key;
        const char* framed;
    };
    for (auto [key, framed] :
         {Step{KeyCode::Right, "0,1"}, Step{KeyCode::Down, "1,1"}, Step{KeyCode::Down, "2,1"},
          Step{KeyCode::Down, "2,1"}, Step{KeyCode::Left, "2,0"}, Step{KeyCode::Up, "1,0"},
          Step{KeyCode::Left, "Hint"}, Step{KeyCode::Down, "Pause"}}) {
        Keys({key});
        EXPECT_EQ(Framed(), framed);
    }
    Keys({KeyCode::Tab});
    EXPECT_EQ(Framed(), "1,0");  // back where the board was left
    Keys({KeyCode::Tab}, true);
    EXPECT_EQ(Framed(), "Pause");
    EXPECT_TRUE(pressed.empty());  // moving never presses
}

TEST_F(FocusFixture, EnterAndSpacePressThroughThePointerPath) {
    Keys({KeyCode::Right, KeyCode::Right, KeyCode::Return});
    EXPECT_EQ(pressed, (std::vector<std::string>{"0,1"}));
    Keys({KeyCode::Down, KeyCode::Space});
    EXPECT_EQ(pressed, (std::vector<std::string>{"0,1", "1,1"}));

    // A held Enter presses once; the platform's repeats do not press again.
    backend.Key(KeyCode::Return, true);
    world.Step();
    pressed.clear();
    backend.Key(KeyCode::Return, true);
    world.Step();
    EXPECT_TRUE(pressed.empty());
    backend.Key(KeyCode::Return, false);
    world.Step();

    // The frame is drawn last, around the control.
    DrawList list = BuildDrawList(world);
    const DrawCommand& frame = list.commands.back();
    EXPECT_EQ(frame.kind, DrawKind::Line);
    EXPECT_EQ(frame.source, nullptr);
    Rect framed = world.Find("1,1")->transform().WorldRect();
    Rect around{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (Vec2 p : frame.points) {
        around.min = {std::min(around.min.x, p.x), std::min(around.min.y, p.y)};
        around.max = {std::max(around.max.x, p.x), std::max(around.max.y, p.y)};
    }
    EXPECT_LT(around.min.x, framed.min.x);
    EXPECT_GT(around.max.y, framed.max.y);

    // A pointer press hides the frame; the next key shows it where it was without moving it.
    backend.Press(world.Find("2,2")->transform().WorldRect().Center());
    world.Step();
    EXPECT_EQ(Framed(), "");
    Keys({KeyCode::Left});
    EXPECT_EQ(Framed(), "1,1");
}

TEST_F(FocusFixture, OnlyWhatAPlayerCouldPressTakesTheFrame) {
    // A cleared tile draws nothing and a switched-off button takes no press: both are skipped.
    world.Find("0,1")->GetComponent<Image>()->color.a = 0;
    world.Find("0,2")->GetComponent<Button>()->interactable = false;
    Keys({KeyCode::Down, KeyCode::Right});
    EXPECT_EQ(Framed(), "1,1");  // nothing is left on 0,0's row: the nearest ahead of it

    // A popup's backdrop covers the board: the frame goes to the popup's own buttons.
    GameObject& popup = world.CreateObject("Popup", &canvas->transform());
    popup.transform().Stretch();
    popup.AddComponent<Image>().color = {0, 0, 0, 0.78f};
    GameObject& content = world.CreateObject("Content", &popup.transform());
    content.transform().Stretch();
    Control(content, "Resume", {0, 60, 0});
    Control(content, "Home", {0, -60, 0});
    EXPECT_EQ(Framed(), "");  // the framed tile lies under the backdrop
    Keys({KeyCode::Down});
    EXPECT_EQ(Framed(), "Home");  // nearest to where the frame was
    Keys({KeyCode::Up, KeyCode::Return});
    EXPECT_EQ(pressed, (std::vector<std::string>{"Resume"}));

    // The framed tile goes (a removed pair): the next arrow moves on from where it was.
    popup.SetActive(false);
    Keys({KeyCode::Tab});
    ASSERT_EQ(Framed(), "1,1");  // the board's control nearest to where the frame was
    world.Find("1,1")->SetActive(false);
    Keys({KeyCode::Right});
    EXPECT_EQ(Framed(), "1,2");
}

TEST_F(FocusFixture, EscapeIsTheBackKeyHeldForAsLongAsItIsDown) {
    backend.Key(KeyCode::Escape, true);
    world.Step();
    EXPECT_TRUE(world.input().GetKey(KeyCode::Escape));
    EXPECT_TRUE(world.input().GetKeyDown(KeyCode::Escape));
    backend.Key(KeyCode::Escape, true, false);  // an auto-repeat: still held, no new press
    world.Step();
    EXPECT_TRUE(world.input().GetKey(KeyCode::Escape));
    EXPECT_FALSE(world.input().GetKeyDown(KeyCode::Escape));
    world.Step();
    EXPECT_TRUE(world.input().GetKey(KeyCode::Escape));
    backend.SetBackKey(false);
    world.Step();
    EXPECT_FALSE(world.input().GetKey(KeyCode::Escape));
    EXPECT_EQ(Framed(), "");  // the back key is no focus key
}

}  // namespace
