// The window shrunk to a few pixels and grown again, paused as an unmapped window is: what the
// frame shows stays the size the new window gives it, and the painter never sees a picture
// scaled by the growth.
#include <SDL.h>

#include <algorithm>

#include "desktop_fixture.h"

namespace {

using desktop_test::DesktopTest;

// The widest banner strip the last frame drew, in pixels.
float WidestBanner(const engine::DrawList& frame) {
    float widest = 0;
    for (const engine::DrawCommand& c : frame.commands)
        if (c.source && c.source->name() == "Ad_Banner")
            widest = std::max(widest, c.quad.Bounds().max.x - c.quad.Bounds().min.x);
    return widest;
}

TEST_F(DesktopTest, AWindowGrownFromAFewPixelsShowsItsBannerAtItsSize) {
    Start("main", 5);
    Run(1.0);
    session->sandbox().host().presenter().ShowBanner('U', "banner-unit");
    Run(0.5);
    ASSERT_GT(WidestBanner(backend().lastFrame()), 0) << "no banner shown";
    // SDL keeps the window's minimum size; an X server without a window manager (Xvfb) does not.
    SDL_SetWindowMinimumSize(backend().window(), 1, 1);
    struct Step {
        int width, height;
        bool unmapped;  // the window loses its focus (the app pauses) before the change
    };
    // The sizes of a crash seen under Xvfb: each unmap paused the app before the next size.
    const Step steps[] = {{320, 240, false}, {2, 1000, false}, {418, 677, true},  {3, 5, true},
                          {1600, 900, true}, {1, 1, false},    {1280, 720, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        if (s.unmapped) WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        SDL_SetWindowSize(backend().window(), s.width, s.height);
        for (int frame = 0; frame < 4; ++frame) {
            session->Frame();
            const engine::ScreenSize screen = backend().Screen();
            // 320 units at a density that gives the short side 400 of them, at least a pixel.
            const float density =
                std::max(1.0f, float(std::min(screen.width, screen.height)) / 400.0f);
            EXPECT_LE(WidestBanner(backend().lastFrame()), 320 * density + 1) << frame;
        }
        // The window really took the size: the checks above looked at it.
        EXPECT_EQ(backend().Screen().width, s.width);
        EXPECT_EQ(backend().Screen().height, s.height);
        if (s.unmapped) WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        session->Frame();
    }
}

}  // namespace
