// Presenting a frame: what is painted, when, and what the frame driver may rest for after it.
#include "engine/Present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/Draw.h"
#include "engine/FrameLoop.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/headless/RecordingPainter.h"

using namespace engine;

namespace {

// Runs frames of a tiny headless world and checks what reaches the painter and how long the frame
// driver may rest afterwards. Each test moves the box, drives the world through RunFrame, and then
// reads the recording painter and the backend's Present. Canvas and screen share one size, so a
// position change of 1 is one pixel and smaller steps can stay invisible. The first frame always
// paints the whole screen, so tests about resting or drifting run it before they measure.
struct PresentFixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0, {320, 200}};
    World world{backend, WorldConfig::Quiet()};
    RecordingPainter* painter = nullptr;
    GameObject* box = nullptr;

    void SetUp() override {
        auto recording = std::make_unique<RecordingPainter>();
        // Taken before the move, which leaves the unique_ptr null; the painter then belongs to the
        // backend.
        painter = recording.get();
        backend.SetPainter(std::move(recording));
        GameObject& canvas = world.CreateObject("Canvas");
        auto& scaler = canvas.AddComponent<ScreenFitCanvas>();
        scaler.referenceResolution = {320, 200};  // one canvas unit is one pixel
        scaler.Apply();
        box = &world.CreateObject("box", &canvas.transform());
        box->transform().SetSize({20, 20});
        box->AddComponent<Image>().color = {1, 0, 0, 1};
    }
    Present& present() { return *backend.present(); }
    FrameOutcome Frame() { return RunFrame(world); }
};

TEST_F(PresentFixture, PaintsTheWholeScreenFirstThenOnlyWhatMovedAPixel) {
    Frame();
    ASSERT_EQ(painter->paints(), 1u);
    EXPECT_TRUE(painter->lastDamage().whole);
    EXPECT_EQ(painter->presents(), 1u);

    Frame();
    EXPECT_EQ(painter->paints(), 1u) << "a still frame paints nothing";
    EXPECT_FALSE(present().moving());

    // Moving and painting are judged apart: a shift of 0.2 changes the scene, so moving() is true,
    // yet no painting follows.
    box->transform().localPosition.x += 0.2f;  // less than a pixel
    Frame();
    EXPECT_EQ(painter->paints(), 1u) << "no pixel changed";
    EXPECT_TRUE(present().moving());

    box->transform().localPosition.x += 30;
    Frame();
    ASSERT_EQ(painter->paints(), 2u);
    const Damage& damage = painter->lastDamage();
    EXPECT_FALSE(damage.whole);
    ASSERT_FALSE(damage.empty());
    // The 20 by 20 box covers about 400 pixels, so its old and new places come to about 800, well
    // under the limit of 3200.
    std::int64_t area = 0;
    for (const PixelRect& r : damage.rects) area += r.area();
    EXPECT_LT(area, 320 * 200 / 20) << "about the box's old and new place, not the screen";
    EXPECT_EQ(present().framesPainted(), 2u);

    present().Invalidate();  // the screen lost its pixels
    Frame();
    ASSERT_EQ(painter->paints(), 3u);
    EXPECT_TRUE(painter->lastDamage().whole);
}

TEST_F(PresentFixture, RestsUntilTheNextDueWaitOnceNothingMoves) {
    Frame();
    EXPECT_TRUE(present().RestAfter(std::nullopt).everyFrame) << "it just painted";
    // This still frame ends the "just painted" state, so the answers below depend on the idle time
    // alone.
    Frame();
    struct Case {
        std::optional<double> idle;
        bool everyFrame;
        std::optional<double> seconds;
    };
    // No wait at all gives a rest without an end, 2.5 is passed through, and a wait due now means
    // no rest.
    for (const Case& c : {Case{std::nullopt, false, std::nullopt}, Case{2.5, false, 2.5},
                          Case{0.0, true, std::nullopt}}) {
        const RestPlan plan = present().RestAfter(c.idle);
        EXPECT_EQ(plan.everyFrame, c.everyFrame) << c.idle.value_or(-1);
        if (!c.everyFrame) {
            EXPECT_EQ(plan.seconds, c.seconds) << c.idle.value_or(-1);
        }
    }
}

TEST_F(PresentFixture, AListThatDriftsWithoutAPixelIsLookedAtLessOften) {
    Frame();
    Frame();
    // The steps of 0.01 must not add up to a visible change within kDriftFrames, or a paint would
    // end the drift.
    for (int i = 0; i < kDriftFrames; ++i) {
        EXPECT_FALSE(present().drifting()) << i;
        box->transform().localPosition.x += 0.01f;
        Frame();
        ASSERT_EQ(painter->paints(), 1u);
    }
    ASSERT_TRUE(present().drifting());
    const RestPlan far = present().RestAfter(10.0);
    EXPECT_FALSE(far.everyFrame);
    EXPECT_EQ(far.seconds, kDriftLookSeconds);
    EXPECT_EQ(present().RestAfter(0.01).seconds, 0.01) << "a nearer wait comes first";
    EXPECT_EQ(present().RestAfter(std::nullopt).seconds, kDriftLookSeconds);
}

TEST_F(PresentFixture, ADriftingListIsLookedAtShortlyBeforeItsNextVisibleChange) {
    // A pixel every 30 frames of 1/60 s: every half second, as a slow countdown bar moves.
    double longest = 0, shortest = 1e9;
    // 400 steps of 1/30 move the box about 13 pixels, enough visible changes for the pace to be
    // learned.
    for (int frame = 0; frame < 400; ++frame) {
        box->transform().localPosition.x += 1.0f / 30;
        Frame();
        // If drifting never began, longest would stay 0 and the check on it below would fail.
        if (!present().drifting()) continue;
        const RestPlan plan = present().RestAfter(10.0);
        ASSERT_FALSE(plan.everyFrame);
        ASSERT_TRUE(plan.seconds.has_value());
        longest = std::max(longest, *plan.seconds);
        shortest = std::min(shortest, *plan.seconds);
    }
    EXPECT_GT(longest, 0.3) << "it learned the pace";
    EXPECT_LE(longest, 0.5) << "never past the next change";
    EXPECT_GE(shortest, kDriftLookSeconds);
    box->transform().localPosition.x += 40;  // a change of its own: the frame pace again
    Frame();
    EXPECT_TRUE(present().RestAfter(10.0).everyFrame);
}

TEST_F(PresentFixture, ASceneAskedForDuringAFrameLoadsAfterThatFrameIsPresented) {
    world.RegisterScene("next", [](World& w) { w.CreateObject("next"); });
    struct Asker : Component {
        void Update() override { world().LoadScene("next"); }
    };
    box->AddComponent<Asker>();
    Frame();
    EXPECT_EQ(world.activeScene(), "next");
    EXPECT_EQ(present().shown().commands.size(), 1u) << "the frame shows the old scene's box";
    // The new scene holds one object without an Image, so there is nothing to draw.
    Frame();
    EXPECT_TRUE(present().shown().commands.empty());
}

}  // namespace
