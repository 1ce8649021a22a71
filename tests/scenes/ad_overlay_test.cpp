// The sandbox ads as the window and the page show them, on the headless back end: what the frame
// draws, what a press on the close button reports, and banners at the bottom.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Draw.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/SandboxAdOverlay.h"

namespace {

// One overlay in an otherwise quiet world, at 60 frames a second on a 1280 x 720 screen. Each
// member is built from those above it, so their order matters.
struct Fixture {
    engine::HeadlessBackend backend{1.0 / 60.0, {1280, 720}};
    engine::World world{backend, engine::WorldConfig::Quiet()};
    std::shared_ptr<SandboxAdOverlay> shared = std::make_shared<SandboxAdOverlay>(world, nullptr);
    SandboxAdOverlay& overlay = *shared;

    // Builds a fresh draw list on every call, so it tells what would be drawn now, not what the
    // last step drew.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& c : engine::BuildDrawList(world).commands)
            if (c.kind == engine::DrawKind::Text) out.push_back(c.text);
        return out;
    }
    // Matches a whole text, not a part of one: "Close" does not match "Close (3)".
    bool Shows(const std::string& text) {
        for (const auto& t : Texts())
            if (t == text) return true;
        return false;
    }
    // Presses by position rather than calling the button, so the press goes through the same hit
    // test as a player's. A failed ASSERT leaves only this method; the calling test goes on.
    void PressClose() {
        engine::GameObject* close = world.Find("Ad_Close");
        ASSERT_NE(close, nullptr);
        engine::Vec2 at = close->transform().WorldRect().Center();
        EXPECT_TRUE(world.PressAt(at).pressed);
    }
};

// Every ad gets the same id and unit; the cases differ in format, network and closeAfter, the
// seconds until closing counts as completed.
services::FullScreenAd Ad(services::AdFormat format, double closeAfter, char network = 'G') {
    services::FullScreenAd ad;
    ad.id = 1;
    ad.network = network;
    ad.format = format;
    ad.adUnit = "ca-app-pub-3940256099942544/5224354917";
    ad.closeAfter = closeAfter;
    return ad;
}

TEST(AdOverlay, ClosingBeforeTheCountdownEndsSkipsAndAfterItCompletes) {
    struct Case {
        services::AdFormat format;
        double closeAt;
        services::AdEnd want;
        const char* label;  // the close button's caption when pressed
    };
    // All ads count down from 3 s. The caption rounds the rest up: after 0.5 s, 2.5 s are left and
    // the button says "Close (3)"; after 1 s it says 2. At 3.2 s the countdown is over, and the
    // caption depends on the format.
    for (Case c :
         {Case{services::AdFormat::Rewarded, 1.0, services::AdEnd::Skipped, "Reward in 2 s"},
          Case{services::AdFormat::Rewarded, 3.2, services::AdEnd::Completed, "Collect reward"},
          Case{services::AdFormat::Interstitial, 3.2, services::AdEnd::Completed, "Close"},
          Case{services::AdFormat::AppOpen, 0.5, services::AdEnd::Skipped, "Close (3)"}}) {
        // A new world for each case, so no ad or clock carries over.
        Fixture f;
        std::vector<services::AdEnd> ends;
        f.overlay.ShowFullScreen(Ad(c.format, 3.0), [&](services::AdEnd e) { ends.push_back(e); });
        EXPECT_TRUE(ends.empty()) << "never inside the call that shows it";
        f.world.RunFor(c.closeAt);
        EXPECT_TRUE(f.overlay.FullScreenShowing());
        EXPECT_TRUE(f.Shows("Test ad"));
        EXPECT_TRUE(f.Shows(c.label)) << services::ToString(c.format) << " at " << c.closeAt;
        // The overlay is on top: a press in the middle of the screen reaches it, not the game.
        engine::GameObject* top = engine::BuildDrawList(f.world).TopmostAt({640, 600});
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->name(), "Ad_FullScreen");
        f.PressClose();
        // Checked before the next step: the end is reported during the press itself, and once.
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], c.want) << services::ToString(c.format) << " at " << c.closeAt;
        // The ad's removal is looked for only after a further frame.
        f.world.Step();
        EXPECT_FALSE(f.overlay.FullScreenShowing());
        EXPECT_FALSE(f.Shows("Test ad")) << "gone from the frame";
    }
}

TEST(AdOverlay, AdsShowOneAfterAnotherWithTheirNetwork) {
    Fixture f;
    std::vector<char> ended;
    // With closeAfter 0 an ad can be closed as completed at once, so no time has to pass.
    f.overlay.ShowFullScreen(Ad(services::AdFormat::Interstitial, 0, 'U'),
                             [&](services::AdEnd) { ended.push_back('U'); });
    f.overlay.ShowFullScreen(Ad(services::AdFormat::Rewarded, 0, 'I'),
                             [&](services::AdEnd) { ended.push_back('I'); });
    f.world.Step();
    EXPECT_TRUE(f.Shows("Unity Ads interstitial"));
    EXPECT_FALSE(f.Shows("ironSource rewarded video"));
    // Counts the ads still queued, without the one showing.
    EXPECT_EQ(f.overlay.State()["waiting"], 1);
    f.PressClose();
    // The next ad is up after this frame. The second press needs it, because it looks the close
    // button up by name and must find the new ad's.
    f.world.Step();
    EXPECT_TRUE(f.Shows("ironSource rewarded video"));
    f.PressClose();
    EXPECT_EQ(ended, (std::vector<char>{'U', 'I'}));
}

TEST(AdOverlay, BannersAreStripsAtTheBottomUntilHidden) {
    Fixture f;
    f.overlay.ShowBanner('G', "ca-app-pub-3940256099942544/6300978111");
    f.world.Step();
    EXPECT_TRUE(f.overlay.BannerShown('G'));
    EXPECT_TRUE(f.Shows("Test ad"));
    EXPECT_TRUE(f.Shows("AdMob banner"));
    engine::GameObject* strip = f.world.Find("Ad_Banner");
    ASSERT_NE(strip, nullptr);
    engine::Rect r = strip->transform().WorldRect();
    // World y grows upwards from the bottom edge, so the strip's lower side is at 0.
    EXPECT_NEAR(r.min.y, 0, 0.5f) << "on the bottom edge";
    EXPECT_NEAR(r.Center().x, 640, 0.5f);
    // A phone's 320 x 50 banner at a density that gives the short side 400 units: 720 / 400.
    EXPECT_NEAR(r.Size().x, 320 * 1.8f, 0.5f);
    // At 1.8 pixels a unit the strip is 576 x 90.
    EXPECT_NEAR(r.Size().y, 50 * 1.8f, 0.5f);
    f.overlay.HideBanner('G');
    f.world.Step();
    EXPECT_FALSE(f.overlay.BannerShown('G'));
    EXPECT_FALSE(f.Shows("AdMob banner"));
}

// A full-screen ad covers the banners, whichever came first, on every shape of screen.
TEST(AdOverlay, AFullScreenAdLiesOverEveryBanner) {
    // Wide, nearly square and upright: the short side is the height in the first two and the width
    // in the last, which changes the banner's scale.
    for (const engine::ScreenSize screen :
         {engine::ScreenSize{1280, 720}, {800, 600}, {540, 1170}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        Fixture f;
        // Set before anything is shown, so the pieces are laid out for this shape from the start.
        f.backend.SetScreen(screen);
        f.overlay.ShowBanner('G', "first");
        f.overlay.ShowFullScreen(Ad(services::AdFormat::Interstitial, 3), [](services::AdEnd) {});
        // One banner from before the ad and one from after it, so neither order of creation can
        // decide what lies on top.
        f.overlay.ShowBanner('U', "after");
        f.world.Step();
        // What a press on each strip's middle reaches: the ad (its backdrop or its button), or
        // the strip.
        auto topOverStrips = [&] {
            std::vector<std::string> top;
            const engine::DrawList list = engine::BuildDrawList(f.world);
            // One entry for each strip, so the expected lists of two also prove that both banners
            // exist.
            for (engine::Transform* t : f.world.Find("Ad_Banners")->transform().children()) {
                const engine::Transform* hit =
                    &list.TopmostAt(t->WorldRect().Center())->transform();
                // The hit may be a text or button deep inside a piece. Climbing stops just below
                // Ad_Overlay or Ad_Banners, which names the whole piece: a hit on the close button
                // counts as Ad_FullScreen, and one on a banner's text as Ad_Banner instead of the
                // group holding the strips.
                while (hit->parent() && hit->parent()->gameObject().name() != "Ad_Overlay" &&
                       hit->parent()->gameObject().name() != "Ad_Banners")
                    hit = hit->parent();
                top.push_back(hit->gameObject().name());
            }
            return top;
        };
        EXPECT_EQ(topOverStrips(), (std::vector<std::string>{"Ad_FullScreen", "Ad_FullScreen"}));
        // Ends the ad from code, with no press.
        f.overlay.Close();
        f.world.Step();
        // The lambda builds its draw list anew, so this sees the frame without the ad: both strips
        // outlived it and can be reached again.
        EXPECT_EQ(topOverStrips(), (std::vector<std::string>{"Ad_Banner", "Ad_Banner"}));
    }
}

}  // namespace
