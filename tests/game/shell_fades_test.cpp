// The popup fades: 0.3 s of delay, then three fade units per second of frame time, run on
// the caller's timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Scripts/DDOL_Manager.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

constexpr Color kDim{0, 0, 0, 200.0f / 255.0f};
constexpr Color kClear{0, 0, 0, 0};

// Starts sequences on its own timeline, as the screens do.
struct Caller : Component {};

struct FadeFixture : ::testing::TestWithParam<double> {
    HeadlessBackend backend{GetParam()};
    World world{backend, WorldConfig::Quiet()};
    DDOL_Manager* manager = nullptr;
    Caller* caller = nullptr;
    GameObject* panel = nullptr;
    Image* backdrop = nullptr;
    CanvasGroup* group = nullptr;

    void SetUp() override {
        manager = &world.CreateObject("DDOL_Manager").AddComponent<DDOL_Manager>();
        caller = &world.CreateObject("Caller").AddComponent<Caller>();
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<ScreenFitCanvas>();
        panel = &world.CreateObject("Pause_Panel", &canvas.transform());
        backdrop = &panel->AddComponent<Image>();
        backdrop->color = {0.3f, 0.4f, 0.5f, 0.6f};
        GameObject& content = world.CreateObject("Content", &panel->transform());
        group = &content.AddComponent<CanvasGroup>();
        world.Step();  // everyone has started; the manager's own start-up fade has no panel
    }

    float dt() const { return static_cast<float>(GetParam()); }
};

// The fade-in's opacity after n frames of its loop (single precision, as the frames add up).
float Expected(float start, float target, int frames, float dt) {
    float elapsed = 0;
    for (int i = 0; i < frames; ++i) elapsed += 3.0f * dt;
    float t = std::fmin(elapsed, 1.0f);
    return start + (target - start) * t;
}

TEST_P(FadeFixture, FadeInShowsAfterTheDelayDimsAtOnceAndRisesFrameByFrame) {
    panel->SetActive(false);
    group->alpha = 0.2f;
    const double started = world.time().time;
    caller->StartCoroutine(manager->Fade_In_Pop_Up(*panel));
    EXPECT_EQ(world.RunningSequences(*caller), 1u);

    // Hidden and untouched through every frame before 0.3 s.
    while (world.time().time + GetParam() < started + 0.3 - 1e-9) {
        world.Step();
        ASSERT_FALSE(panel->activeSelf()) << world.time().time;
        ASSERT_FLOAT_EQ(group->alpha, 0.2f);
        ASSERT_EQ(backdrop->color, (Color{0.3f, 0.4f, 0.5f, 0.6f}));
    }
    world.Step();
    ASSERT_GE(world.time().time + 1e-9, started + 0.3);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(backdrop->color, kDim);  // full dim from the first frame

    int frames = 1;
    for (;;) {
        ASSERT_NEAR(group->alpha, Expected(0.2f, 1.0f, frames, dt()), 1e-6) << "frame " << frames;
        if (Expected(0, 1, frames, dt()) >= 1.0f) break;
        world.Step();
        ++frames;
        ASSERT_LT(frames, 100);
    }
    // About a third of a second of frames.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(1.0 / (3.0 * dt()) - 1e-4)));
    EXPECT_EQ(world.RunningSequences(*caller), 1u);
    world.Step();
    EXPECT_EQ(world.RunningSequences(*caller), 0u);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(backdrop->color, kDim);
}

TEST_P(FadeFixture, FadeOutLeavesTheBackdropUntilTheEndThenClearsAndHides) {
    for (float startAlpha : {1.0f, 0.0f}) {
        SCOPED_TRACE(startAlpha);
        panel->SetActive(true);
        group->alpha = startAlpha;
        backdrop->color = kDim;
        caller->StartCoroutine(manager->Fade_Out_Pop_Up(*panel));
        world.RunFor(0.3);
        int frames = 0;
        while (world.RunningSequences(*caller) > 0) {
            ASSERT_TRUE(panel->activeSelf());
            ASSERT_EQ(backdrop->color, kDim);
            ASSERT_NEAR(group->alpha,
                        startAlpha * (1 - std::fmin(1.0f, 3.0f * dt() * float(frames + 1))), 1e-5);
            world.Step();
            ++frames;
            ASSERT_LT(frames, 100);
        }
        EXPECT_FLOAT_EQ(group->alpha, 0.0f);
        EXPECT_EQ(backdrop->color, kClear);
        EXPECT_FALSE(panel->activeSelf());
        // The whole fade: the delay plus about a third of a second.
        EXPECT_NEAR(double(frames) * GetParam(), 1.0 / 3.0, 2.5 * GetParam());
    }
}

TEST_P(FadeFixture, FadeInOfAnOpaquePanelOnlyDimsTheBackdrop) {
    group->alpha = 1.0f;
    caller->StartCoroutine(manager->Fade_In_Pop_Up(*panel));
    std::vector<float> seen;
    while (world.RunningSequences(*caller) > 0) {
        world.Step();
        seen.push_back(group->alpha);
    }
    for (float a : seen) EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_EQ(backdrop->color, kDim);
}

TEST_P(FadeFixture, TheFadeStopsWithTheComponentThatRunsIt) {
    panel->SetActive(false);
    group->alpha = 0.0f;
    caller->StartCoroutine(manager->Fade_In_Pop_Up(*panel));
    world.RunFor(0.3);
    world.RunFrames(2);
    ASSERT_TRUE(panel->activeSelf());
    float reached = group->alpha;
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);

    world.Destroy(caller->gameObject());
    world.RunFrames(30);
    EXPECT_FLOAT_EQ(group->alpha, reached);
    EXPECT_EQ(world.RunningSequences(), world.RunningSequences(*manager));
}

TEST_P(FadeFixture, AFadeOutEndingAfterAFadeInLeavesThePanelHidden) {
    panel->SetActive(false);
    group->alpha = 0.0f;
    caller->StartCoroutine(manager->Fade_In_Pop_Up(*panel));
    world.RunFrames(3);
    caller->StartCoroutine(manager->Fade_Out_Pop_Up(*panel));
    world.RunFor(2.0);
    EXPECT_EQ(world.RunningSequences(*caller), 0u);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(backdrop->color, kClear);
}

TEST_P(FadeFixture, APanelThatGoesAwayEndsItsFade) {
    caller->StartCoroutine(manager->Fade_In_Pop_Up(*panel));
    world.RunFor(0.35);
    world.Destroy(*panel);
    world.RunFrames(2);
    EXPECT_EQ(world.RunningSequences(*caller), 0u);
    // A panel that is gone before the delay ends is never touched.
    caller->StartCoroutine(manager->Fade_Out_Pop_Up(Ref<GameObject>{}));
    world.RunFor(0.4);
    EXPECT_EQ(world.RunningSequences(*caller), 0u);
}

// 1/60 s as on a phone; 1/32 s, whose steps add up without rounding.
INSTANTIATE_TEST_SUITE_P(Steps, FadeFixture, ::testing::Values(1.0 / 60.0, 1.0 / 32.0));

}  // namespace
