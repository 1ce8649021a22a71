// The game in its desktop window: what the screens show, read back from the renderer, and
// presses that arrive as SDL events (mouse and keyboard) reaching the game.
#include "desktop_fixture.h"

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
        if (c.source == &tile) past = true;
        else if (past && c.kind == engine::DrawKind::Rect && c.color.a > 0.9f && c.quad.Contains(p))
            return true;
    }
    return false;
}

TEST_F(DesktopTest, HomeScreenShowsAndStopsPaintingWhenStill) {
    Start("home");
    Run(3.0);
    Pixels home = Screenshot(Keep("home.png"));
    auto [share, colours] = home.Spread();
    EXPECT_LT(share, 0.995) << "one colour fills the window";
    EXPECT_GE(colours, 8u) << "text and controls show";

    // Every control the player can press now shows on the screen, apart from what is behind it.
    const engine::DrawList& frame = backend().lastFrame();
    int shown = 0;
    for (const engine::DrawnControl& c : frame.controls) {
        if (!c.drawn) continue;
        engine::Rect r = c.quad.Bounds();
        if (r.max.x <= 0 || r.max.y <= 0 || r.min.x >= home.width || r.min.y >= home.height)
            continue;
        ++shown;
        EXPECT_NE(home.At(r.Center()) & 0xffffff, home.At({1, 1}) & 0xffffff)
            << c.object->name() << " does not show";
    }
    EXPECT_GT(shown, 0);

    // Nothing moves: frames go by and nothing is painted again.
    const std::uint64_t painted = backend().framesPainted();
    for (int i = 0; i < 10; ++i) session->Frame();
    EXPECT_EQ(backend().framesPainted(), painted);
    ASSERT_TRUE(backend().savedScreenshot().has_value());
    EXPECT_TRUE(std::filesystem::exists(*backend().savedScreenshot()));
}

TEST_F(DesktopTest, BoardTilesShowWhereTheLayoutPutsThemAndAPanelDimsThem) {
    Start("main", 5);
    Run(1.5);
    ASSERT_TRUE(driver::BoardLaidOut()) << driver::kNoBoard;
    Pixels board = Screenshot(Keep("board-7x10.png"));
    EXPECT_LT(board.Spread().first, 0.9);

    driver::PictureGrid grid = Grid();
    ASSERT_EQ(grid.size(), 7u);
    ASSERT_EQ(grid[0].size(), 10u);
    // Beside each tile (in the gap to the next) the board's own background shows; inside the
    // tile, its card or picture does.
    engine::GameObject* first = driver::FindTile(0, 0);
    ASSERT_NE(first, nullptr);
    const engine::Rect r0 = first->transform().WorldRect();
    const engine::Vec2 gap{r0.max.x + 3, r0.Center().y};
    const std::uint32_t background = board.At(gap);
    std::map<std::string, std::uint32_t> seen;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) {
            engine::GameObject* tile = driver::FindTile(r, c);
            ASSERT_NE(tile, nullptr);
            engine::Rect rect = tile->transform().WorldRect();
            EXPECT_GE(rect.min.x, 0);
            EXPECT_GE(rect.min.y, 0);
            EXPECT_LE(rect.max.x, float(board.width));
            EXPECT_LE(rect.max.y, float(board.height));
            // A corner of the picture, clear of any label in its middle.
            engine::Vec2 inside = rect.min + rect.Size() * 0.15f;
            std::uint32_t pixel = board.At(inside);
            EXPECT_NE(pixel, background) << "tile " << r << "," << c << " does not show";
            EXPECT_EQ(board.At({rect.max.x + 3, rect.Center().y}), background)
                << "something is drawn right of tile " << r << "," << c;
            // Equal pictures look equal.
            auto [it, fresh] = seen.emplace(grid[r][c], pixel);
            if (!fresh) {
                EXPECT_EQ(it->second, pixel) << "picture " << grid[r][c];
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
            engine::Vec2 inside = rect.min + rect.Size() * 0.15f;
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
    for (Case c : {Case{SDL_WINDOWEVENT_MINIMIZED, true}, Case{SDL_WINDOWEVENT_RESTORED, false},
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

}  // namespace
