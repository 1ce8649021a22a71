// The game in its desktop window: what the screens show, read back from the renderer, and
// presses that arrive as SDL events (mouse and keyboard) reaching the game.
#include <chrono>

#include "desktop_fixture.h"
#include "engine/backend/sdl/SdlPainter.h"
#include "scenes/SandboxAdOverlay.h"

namespace {

using desktop_test::DesktopTest;
using desktop_test::Luma;
using desktop_test::Pixels;

std::filesystem::path ShotFolder() {
    const char* dir = std::getenv("FLITTER_SCREENSHOTS");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path();
}

// Where a screenshot is kept: in FLITTER_SCREENSHOTS when set, so a person can look at it.
std::filesystem::path Keep(const std::string& name) {
    std::filesystem::path dir = ShotFolder();
    return dir.empty() ? std::filesystem::path() : dir / (desktop_test::VideoDriver() + "-" + name);
}

// Whether something opaque is drawn over a tile's own picture at a point.
bool OpaqueOver(const engine::DrawList& list, const engine::GameObject& tile, engine::Vec2 p) {
    bool past = false;
    for (const engine::DrawCommand& c : list.commands) {
        if (c.source == &tile)
            past = true;
        else if (past && c.kind == engine::DrawKind::Rect && c.color.a > 0.9f && c.quad.Contains(p))
            return true;
    }
    return false;
}

// Presses a control the way a player does: a click where the frame on screen shows it.
bool ClickControl(DesktopTest& t, const std::string& name);

// Whether the frame on screen shows the control and a press on its middle reaches it.
bool Reachable(DesktopTest& t, const std::string& name) {
    const engine::DrawList& frame = t.backend().lastFrame();
    for (const engine::DrawnControl& c : frame.controls)
        if (c.object->name() == name && c.drawn)
            return engine::ControlAbove(frame.TopmostAt(c.quad.Center())) == c.control;
    return false;  // the check is on the middle: Play is a button, pressed anywhere on it
}

TEST_F(DesktopTest, HomeScreenShowsAfterTheFirstRunAndStopsPaintingWhenStill) {
    Start("home");
    // The loading bar, then on a first run the privacy screen: tick the box, then Agree.
    // A sandbox ad that shows meanwhile is closed, as a player would.
    auto step = [&] {
        Run(0.1);
        if (Reachable(*this, "Ad_Close")) ClickControl(*this, "Ad_Close");
    };
    Run(9.0);
    bool ticked = false;
    for (int i = 0; i < 100 && !ticked; ++i) {
        step();
        ticked = ClickControl(*this, "toggle");
    }
    ASSERT_TRUE(ticked) << "no privacy screen";
    bool agreed = false;
    for (int i = 0; i < 30 && !agreed; ++i) {
        step();
        agreed = ClickControl(*this, "Agree");
    }
    ASSERT_TRUE(agreed);
    // The home panel fades in; under load that takes more frames.
    for (int i = 0; i < 50 && !Reachable(*this, "PlayBtn"); ++i) step();
    Run(0.5);
    Pixels home = Screenshot(Keep("home.png"));
    auto [share, colours] = home.Spread();
    EXPECT_LT(share, 0.5) << "a picture, not a blank window";
    EXPECT_GE(colours, 64u);

    // Play shows where the frame puts it, and is what a press there reaches.
    const engine::DrawList& frame = backend().lastFrame();
    const engine::DrawnControl* play = nullptr;
    for (const engine::DrawnControl& c : frame.controls)
        if (c.object->name() == "PlayBtn" && c.drawn) play = &c;
    ASSERT_NE(play, nullptr) << "no Play button on the home screen";
    engine::Rect r = play->quad.Bounds();
    EXPECT_GE(r.min.x, 0);
    EXPECT_LE(r.max.x, float(home.width));
    EXPECT_EQ(engine::ControlAbove(frame.TopmostAt(r.Center())), play->control);

    // Once the buttons have settled nothing moves: frames go by and nothing is painted again.
    Run(2.0);
    const std::uint64_t painted = backend().framesPainted();
    for (int i = 0; i < 10; ++i) session->Frame();
    EXPECT_EQ(backend().framesPainted(), painted);
    ASSERT_TRUE(backend().savedScreenshot().has_value());
    EXPECT_TRUE(std::filesystem::exists(*backend().savedScreenshot()));
}

void ShowPictures(engine::GameObject& o, bool on) {
    if (auto* image = o.GetComponent<engine::Image>()) image->SetEnabled(on);
    for (engine::Transform* child : o.transform().children()) ShowPictures(child->gameObject(), on);
}

// Turns every picture of the board's tiles off or on again.
void ShowTiles(bool on) {
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c)
            if (engine::GameObject* tile = driver::FindTile(r, c)) ShowPictures(*tile, on);
}

TEST_F(DesktopTest, BoardTilesShowWhereTheLayoutPutsThemAndAPanelDimsThem) {
    Start("main", 5);
    Run(1.5);
    ASSERT_TRUE(driver::BoardLaidOut()) << driver::kNoBoard;
    Pixels board = Screenshot(Keep("board-7x10.png"));
    EXPECT_LT(board.Spread().first, 0.5);

    // The same frame without the tiles' pictures: every difference lies inside a tile's
    // rectangle as the layout gives it, and every tile makes one.
    ShowTiles(false);
    Pixels bare = Screenshot();
    ShowTiles(true);
    driver::PictureGrid grid = Grid();
    ASSERT_EQ(grid.size(), 7u);
    ASSERT_EQ(grid[0].size(), 10u);
    std::vector<engine::Rect> rects;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) {
            engine::GameObject* tile = driver::FindTile(r, c);
            ASSERT_NE(tile, nullptr);
            engine::Rect rect = tile->transform().WorldRect();
            EXPECT_GE(rect.min.x, 0);
            EXPECT_GE(rect.min.y, 0);
            EXPECT_LE(rect.max.x, float(board.width));
            EXPECT_LE(rect.max.y, float(board.height));
            rects.push_back(rect);
            EXPECT_NE(board.At(rect.Center()), bare.At(rect.Center()))
                << "tile " << r << "," << c << " does not show";
        }
    int stray = 0;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            engine::Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
            if (board.At(p) == bare.At(p)) continue;
            // A tile's shadow may reach a few pixels past its rectangle.
            bool near = false;
            for (const engine::Rect& t : rects)
                near =
                    near ||
                    engine::Rect{t.min - engine::Vec2{6, 6}, t.max + engine::Vec2{6, 6}}.Contains(
                        p);
            stray += near ? 0 : 1;
        }
    EXPECT_EQ(stray, 0) << "pixels a tile drew away from every tile";
    // Equal pictures look alike (a pixel more or less of size shifts the sampling a little).
    auto alike = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 48) return false;
        return true;
    };
    std::map<std::string, std::uint32_t> seen;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) {
            std::uint32_t pixel = board.At(rects[std::size_t(r * 10 + c)].Center());
            auto [it, fresh] = seen.emplace(grid[r][c], pixel);
            if (!fresh) {
                EXPECT_TRUE(alike(it->second, pixel))
                    << "picture " << grid[r][c] << " at " << r << "," << c;
            }
        }

    // The pause panel, pressed with the mouse, dims the whole board.
    engine::GameObject* pause = world().Find("Pause_Btn");
    ASSERT_NE(pause, nullptr);
    Click(CentreOf(*pause));
    Run(1.0);
    ASSERT_NE(world().Find("Pause_Panel"), nullptr);
    Pixels paused = Screenshot(Keep("board-paused.png"));
    // Where no card of the panel lies over a tile, the tile shows through, darker.
    const engine::DrawList& shown = backend().lastFrame();
    int dimmed = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) {
            engine::GameObject* tile = driver::FindTile(r, c);
            engine::Rect rect = tile->transform().WorldRect();
            engine::Vec2 inside = rect.min + rect.Size() * 0.3f;
            if (OpaqueOver(shown, *tile, inside)) continue;
            ++dimmed;
            EXPECT_LT(Luma(paused.At(inside)), 0.7 * Luma(board.At(inside)))
                << "tile " << r << "," << c << " is not dimmed";
        }
    EXPECT_GE(dimmed, 10) << "the panel's card hides most of the board";
}

// The same joinable pair, pressed once with the mouse and once with the keyboard.
class PairTest : public DesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PairTest, PressingAJoinablePairEmptiesBothCells) {
    const bool byKeyboard = GetParam();
    Start("main", 5);
    Run(1.5);
    driver::PictureGrid grid = Grid();
    auto pair = driver::FindJoinablePair(grid);
    ASSERT_TRUE(pair.has_value()) << "a fresh deal has a joinable pair";
    auto [a, b] = *pair;
    engine::GameObject* ta = driver::FindTile(a.row, a.col);
    engine::GameObject* tb = driver::FindTile(b.row, b.col);
    ASSERT_TRUE(ta && tb);
    if (byKeyboard) {
        ASSERT_TRUE(SteerFocusTo(*ta));
        TapKey(SDLK_RETURN);
        ASSERT_TRUE(SteerFocusTo(*tb));
        TapKey(SDLK_SPACE);
    } else {
        Click(CentreOf(*ta));
        session->Frame();
        Click(CentreOf(*tb));
        session->Frame();
    }
    Run(1.5);
    driver::PictureGrid after = Grid();
    EXPECT_EQ(after[a.row][a.col], "");
    EXPECT_EQ(after[b.row][b.col], "");
    int left = 0;
    for (auto& row : after)
        for (auto& cell : row) left += cell.empty() ? 0 : 1;
    EXPECT_EQ(left, 70 - 2) << "only the pair went";
}

INSTANTIATE_TEST_SUITE_P(MouseAndKeyboard, PairTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Keyboard" : "Mouse"; });

TEST_F(DesktopTest, BackKeyIsHeldWhileDownAndTheWindowPausesTheApp) {
    Start("home");
    Run(0.5);
    Key(SDLK_ESCAPE, true);
    session->Frame();
    EXPECT_TRUE(world().input().GetKey(engine::KeyCode::Escape));
    Key(SDLK_ESCAPE, true, /*repeat=*/true);
    session->Frame();
    EXPECT_TRUE(world().input().GetKey(engine::KeyCode::Escape)) << "still held";
    Key(SDLK_ESCAPE, false);
    session->Frame();
    EXPECT_FALSE(world().input().GetKey(engine::KeyCode::Escape));

    struct Case {
        Uint8 event;
        bool paused;
    };
    for (Case c :
         {Case{SDL_WINDOWEVENT_MINIMIZED, true}, Case{SDL_WINDOWEVENT_RESTORED, false},
          Case{SDL_WINDOWEVENT_FOCUS_LOST, true}, Case{SDL_WINDOWEVENT_FOCUS_GAINED, false}}) {
        WindowEvent(c.event);
        EXPECT_EQ(world().application().isPaused, c.paused) << int(c.event);
    }
    // Minimised and then unfocused stays paused until both are undone.
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(world().application().isPaused);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(world().application().isPaused);
}

// On the fixed step every frame steps it, over the loading screen and what follows.
TEST_F(DesktopTest, OnTheFixedStepEachFrameStepsItWhateverTheScreenDoes) {
    Start("home");
    for (int frames : {1, 30, 600}) {
        const double before = world().time().unscaledTime;
        for (int i = 0; i < frames; ++i) session->Frame();
        EXPECT_NEAR(world().time().unscaledTime - before, frames * kStep, 1e-6) << frames;
    }
    // The loading screen may show its ad by now: closed, as a player would.
    auto* overlay = dynamic_cast<SandboxAdOverlay*>(&session->sandbox().host().presenter());
    ASSERT_NE(overlay, nullptr);
    while (overlay->FullScreenShowing()) overlay->Close();
}

// On the window's own clock, as the program runs: the other window tests step a fixed pace.
TEST_F(DesktopTest, ASandboxAdCoversTheWindowUntilThePlayerClosesIt) {
    UseRealClock();
    Start("main", 5);
    const auto started = std::chrono::steady_clock::now();
    Run(1.5);
    // A frame never steps more game time than passed since the one before.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
              1.5);
    Pixels before = Screenshot();
    services::FullScreenAd ad;
    ad.id = 99;
    ad.network = 'G';
    ad.format = services::AdFormat::Rewarded;
    ad.adUnit = "ca-app-pub-3940256099942544/5224354917";
    ad.closeAfter = 3;
    std::vector<services::AdEnd> ends;
    session->sandbox().host().presenter().ShowFullScreen(
        ad, [&](services::AdEnd e) { ends.push_back(e); });
    session->sandbox().host().presenter().ShowBanner('U', "banner-unit");
    Run(0.5);
    Pixels shown = Screenshot(Keep("ad-rewarded.png"));
    // The board is hidden under the ad.
    int covered = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) {
            engine::Vec2 at = CentreOf(*driver::FindTile(r, c));
            covered += shown.At(at) != before.At(at) ? 1 : 0;
        }
    EXPECT_GE(covered, 65);
    // Closed at once, a rewarded ad was skipped: it pays nothing.
    ASSERT_TRUE(ClickControl(*this, "Ad_Close"));
    Run(0.3);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], services::AdEnd::Skipped);
    // The banner stays, a strip at the bottom of the window.
    Pixels after = Screenshot(Keep("ad-banner.png"));
    const engine::Vec2 strip{float(after.width) / 2, 10};
    EXPECT_NE(after.At(strip), before.At(strip));
    EXPECT_EQ(after.At({20, 360}), before.At({20, 360})) << "the rest of the window is the game";
}

// Repainting only what changed must leave the window as a full repaint of the same list leaves
// it: a pixel a missed damage left stale shows here, never in a one-frame screenshot.
TEST_F(DesktopTest, PaintingOnlyWhatChangedLeavesWhatAFullRepaintPaints) {
    Start("main", 41);
    Run(1.5);
    ASSERT_TRUE(driver::BoardLaidOut()) << driver::kNoBoard;
    engine::SdlPainter& painter = backend().painter();
    const engine::ScreenSize screen = backend().Screen();
    int partial = 0, painted = 0;
    auto step = [&](double seconds) {
        const double until = world().time().time + seconds;
        while (world().time().time < until) {
            session->Frame();
            if (!backend().painted()) continue;
            ++painted;
            const auto& rects = painter.paintedRects();
            if (!rects.empty() &&
                !(rects.size() == 1 &&
                  rects[0] == engine::PixelRect{0, 0, screen.width, screen.height}))
                ++partial;
        }
    };
    int checks = 0;
    auto expectSameAsWhole = [&](const std::string& when) {
        // Pictures stretched for a size's first frame are repainted at once, world unchanged.
        for (int i = 0; i < 3 && painter.wantsRepaint(); ++i) backend().present()->Frame(world());
        const std::vector<std::uint32_t> pieces = backend().ReadPixels();
        painter.Paint(backend().lastFrame(), engine::SdlBackend::kBackground);
        const std::vector<std::uint32_t> whole = backend().ReadPixels();
        ASSERT_EQ(pieces.size(), whole.size());
        std::size_t differ = 0, first = 0;
        for (std::size_t i = 0; i < whole.size(); ++i)
            if (pieces[i] != whole[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << when << ": first at (" << first % std::size_t(screen.width) << ", "
                              << first / std::size_t(screen.width) << " from the top)";
        ++checks;
    };

    step(2.0);  // the countdown runs down
    expectSameAsWhole("the countdown");
    driver::PictureGrid grid = Grid();
    auto pair = driver::FindJoinablePair(grid);
    ASSERT_TRUE(pair.has_value());
    engine::GameObject* ta = driver::FindTile(pair->first.row, pair->first.col);
    engine::GameObject* tb = driver::FindTile(pair->second.row, pair->second.col);
    ASSERT_TRUE(ta && tb);
    Click(CentreOf(*ta));
    step(0.4);
    expectSameAsWhole("one tile selected");
    Click(CentreOf(*tb));
    step(0.25);
    expectSameAsWhole("the pair going, its route drawn");
    step(1.5);
    expectSameAsWhole("the pair gone");
    ASSERT_TRUE(ClickControl(*this, "Hint_Btn"));
    step(0.6);
    expectSameAsWhole("a hint");
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_TAB, SDLK_DOWN}) {
        TapKey(k);
        step(0.1);
    }
    expectSameAsWhole("the focus frame moved");
    ASSERT_TRUE(ClickControl(*this, "Pause_Btn"));
    step(0.15);
    expectSameAsWhole("the pause panel fading in");
    step(1.0);
    ASSERT_TRUE(ClickControl(*this, "Resume_Btn"));
    step(1.0);
    expectSameAsWhole("back to play");
    EXPECT_EQ(checks, 8);
    // Most frames of play change a little of the window.
    EXPECT_GT(partial, painted / 2) << partial << " of " << painted << " frames painted in part";
}

bool ClickControl(DesktopTest& t, const std::string& name) {
    const engine::DrawList& frame = t.backend().lastFrame();
    for (const engine::DrawnControl& c : frame.controls) {
        if (c.object->name() != name || !c.drawn) continue;
        // Its middle, or else the first point of its rectangle where a press reaches it.
        engine::Rect r = c.quad.Bounds();
        for (int i = 0; i < 81; ++i) {
            int k = (i + 40) % 81;
            engine::Vec2 p{r.min.x + r.Size().x * (0.1f + 0.1f * float(k % 9)),
                           r.min.y + r.Size().y * (0.1f + 0.1f * float(k / 9))};
            if (engine::ControlAbove(frame.TopmostAt(p)) != c.control) continue;
            t.Click(p);
            t.session->Frame();
            return true;
        }
    }
    return false;
}

}  // namespace

// The program's --level is the stored level the game screen is built from: the band's scenery
// shows behind its board (it used to be stored after the screen was built, which then showed
// a first start's level-1 scenery behind a level-41 board).
TEST_F(DesktopTest, TheLevelAskedForAtStartSetsTheScreensScenery) {
    Start("main", 41);
    Run(0.5);
    const engine::GameObject* backdrop = world().Find("Background");
    ASSERT_NE(backdrop, nullptr);
    const auto* image = backdrop->GetComponent<engine::Image>();
    ASSERT_TRUE(image && image->sprite);
    EXPECT_TRUE(image->sprite->name.starts_with("screen-night")) << image->sprite->name;
    EXPECT_EQ(driver::BoardJson().value_or(nlohmann::json{})["rows"], 10);
}
