// The screen fitting's width-or-height choice and the bouncing button: its timing, its scale,
// presses that overlap, IsResume and which button `instance` reaches.
#include <gtest/gtest.h>

#include <vector>

#include "Scripts/Canvas_Scaler.h"
#include "Scripts/Itween_Manager.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

struct FitCase {
    ScreenSize screen;
    float match;  // 1 follows the height
};

class ScreenFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitting, ChoosesOnceAtTheSceneStart) {
    HeadlessBackend backend(1.0 / 60.0, GetParam().screen);
    World world(backend, WorldConfig::Quiet());
    GameObject& canvas = world.CreateObject("Canvas");
    auto& scaler = canvas.AddComponent<ScreenFitCanvas>();
    // 0.5 is neither expected result, so the check fails if Canvas_Scaler never writes the value.
    scaler.matchWidthOrHeight = 0.5f;
    canvas.AddComponent<Canvas_Scaler>();
    world.Step();
    EXPECT_EQ(scaler.matchWidthOrHeight, GetParam().match);
    // Turning the screen afterwards changes nothing.
    backend.SetScreen({GetParam().screen.height, GetParam().screen.width});
    // The turned screen has to be one that would choose differently: 1920x1080 becomes 1080x1920,
    // which expects 1 instead of 0. Only 1024x768 expects 1 either way round, so that case cannot
    // show a second choice.
    world.RunFrames(3);
    EXPECT_EQ(scaler.matchWidthOrHeight, GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitting,
                         ::testing::Values(FitCase{{1920, 1080}, 0.0f},  // exactly 9:16
                                           FitCase{{1024, 768}, 1.0f},   // 0.75
                                           FitCase{{2340, 1080}, 0.0f},  // about 0.46
                                           FitCase{{1080, 1920}, 1.0f}));

// One bouncing button on its own canvas; its action writes down when it ran.
struct BounceFixture : ::testing::Test {
    // Frames of one millisecond keep the timing checks sharp: a tolerance of 0.003 s is three
    // frames.
    HeadlessBackend backend{0.001};
    World world{backend, WorldConfig::Quiet()};
    GameObject* object = nullptr;
    Itween_Manager* bounce = nullptr;
    std::vector<double> actedAt;
    // Filled together with actedAt, so the same index in both describes the same run of the
    // action.
    std::vector<float> scaleAtAction;

    void SetUp() override {
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<ScreenFitCanvas>();
        object = &world.CreateObject("Bouncy", &canvas.transform());
        object->transform().sizeDelta = {200, 100};
        object->AddComponent<Image>();
        object->AddComponent<Button>();
        bounce = &object->AddComponent<Itween_Manager>();
        bounce->Btn.push_back([this] {
            actedAt.push_back(world.time().time);
            scaleAtAction.push_back(object->transform().localScale.x);
        });
        // One frame lets the new components start before a test presses the button.
        world.Step();
    }
    // The point must fall on the 200 by 100 button. A failed ASSERT leaves only this helper, and
    // the test body goes on.
    void Press() { ASSERT_TRUE(world.PressAt({960, 540}).pressed); }
};

TEST_F(BounceFixture, ShrinksToNineTenthsAndActsAfterOneHundredTwentyMilliseconds) {
    const double pressed = world.time().time;
    Press();
    float smallest = 1;
    double smallestAt = 0;
    // 0.4 s runs well past the end of the bounce, so the checks after the loop see the resting
    // scale.
    while (world.time().time < pressed + 0.4) {
        world.Step();
        // The strict comparison keeps the first frame that reached the minimum, so smallestAt
        // marks the end of the shrinking and not a later frame at the same scale.
        if (object->transform().localScale.x < smallest) {
            smallest = object->transform().localScale.x;
            smallestAt = world.time().time - pressed;
        }
    }
    ASSERT_EQ(actedAt.size(), 1u);
    EXPECT_NEAR(actedAt[0] - pressed, 0.12, 0.003);
    EXPECT_NEAR(smallest, 0.9f, 1e-4);
    EXPECT_NEAR(smallestAt, 0.11, 0.01);
    // The action comes as the button starts to grow back, and the bounce ends at full size.
    EXPECT_NEAR(scaleAtAction[0], 0.9f, 0.01f);
    EXPECT_EQ(object->transform().localScale.x, 1.0f);
    EXPECT_EQ(object->transform().localScale.y, 1.0f);
}

TEST_F(BounceFixture, TwoPressesFiftyMillisecondsApartActTwice) {
    const double first = world.time().time;
    Press();
    // At 0.05 s the first action is still waiting for its 0.12 s. The two actions fall due about
    // 0.12 s and 0.17 s after the first press, so neither press may cancel or delay the other.
    world.RunFor(0.05);
    const double second = world.time().time;
    Press();
    world.RunFor(0.5);
    ASSERT_EQ(actedAt.size(), 2u);
    EXPECT_NEAR(actedAt[0] - first, 0.12, 0.003);
    EXPECT_NEAR(actedAt[1] - second, 0.12, 0.003);
    EXPECT_EQ(object->transform().localScale.x, 1.0f);
}

TEST_F(BounceFixture, IsResumeRestoresNormalSpeedAtThePressItself) {
    world.time().timeScale = 0.25f;
    Press();
    EXPECT_EQ(world.time().timeScale, 0.25f);  // without IsResume the speed stays
    world.RunFor(0.5);
    EXPECT_EQ(world.time().timeScale, 0.25f);
    bounce->IsResume = true;
    Press();
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_EQ(actedAt.size(), 1u);  // the second action is still to come
}

TEST_F(BounceFixture, InstanceIsTheBouncingButtonCreatedLast) {
    ASSERT_EQ(Itween_Manager::instance, bounce);
    GameObject& other = world.CreateObject("Other");
    other.AddComponent<Button>();
    auto& newer = other.AddComponent<Itween_Manager>();
    // No frame runs in between, so `instance` has to change while the component is being added.
    EXPECT_EQ(Itween_Manager::instance, &newer);
    Itween_Manager::instance->IsResume = true;
    EXPECT_TRUE(newer.IsResume);
    EXPECT_FALSE(bounce->IsResume);
}

}  // namespace
