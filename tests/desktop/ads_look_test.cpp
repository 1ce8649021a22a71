// The sandbox ads and the screens around them as a player sees them in the window: every text
// of a banner and of a full-screen ad fits what holds it (measured with the window's own font),
// the privacy screen's Agree shows whether it can be pressed, the native ad shows its icon, and
// a full-screen ad pauses the game behind it.
// FLITTER_SCREENSHOTS=DIR keeps the screenshots.
#include <SDL_ttf.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Timer.h"
#include "desktop_fixture.h"
#include "scenes/SandboxAdOverlay.h"
#include "services/AdNetworks.h"

namespace {

using desktop_test::DesktopTest;
using desktop_test::Luma;
using desktop_test::Pixels;

std::filesystem::path Keep(const std::string& name) {
    const char* dir = std::getenv("FLITTER_SCREENSHOTS");
    return dir && *dir ? std::filesystem::path(dir) / ("look-" + name) : std::filesystem::path();
}

// Text widths as the window's painter lays them out: the same font files and pixel sizes.
class Measure {
  public:
    explicit Measure(const std::filesystem::path& font) : regular_(font), bold_(font) {
        bold_.replace_filename(font.stem().string() + "-Bold" + font.extension().string());
        if (!std::filesystem::exists(bold_)) bold_ = font;
        if (!TTF_WasInit()) TTF_Init();
    }
    ~Measure() {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    // The widest line of a text command, in pixels.
    int Width(const engine::DrawCommand& c) {
        TTF_Font* font = Font(std::max(1, static_cast<int>(std::lround(c.fontSize))), c.bold);
        if (!font) return 0;
        int widest = 0;
        std::size_t start = 0;
        while (start <= c.text.size()) {
            const std::size_t end = std::min(c.text.find('\n', start), c.text.size());
            int w = 0, h = 0;
            TTF_SizeUTF8(font, c.text.substr(start, end - start).c_str(), &w, &h);
            widest = std::max(widest, w);
            start = end + 1;
        }
        return widest;
    }
    int LineHeight(const engine::DrawCommand& c) {
        TTF_Font* font = Font(std::max(1, static_cast<int>(std::lround(c.fontSize))), c.bold);
        return font ? TTF_FontHeight(font) : 0;
    }

  private:
    TTF_Font* Font(int size, bool bold) {
        auto& font = fonts_[{size, bold}];
        if (!font) font = TTF_OpenFont((bold ? bold_ : regular_).c_str(), size);
        return font;
    }
    std::filesystem::path regular_, bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

bool Under(const engine::GameObject* o, const engine::GameObject& holder) {
    for (const engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &holder) return true;
    return false;
}

// Every text drawn by `holder` or below it lies inside holder's rectangle, as painted.
void ExpectTextsInside(Measure& m, const engine::DrawList& list, const engine::GameObject& holder,
                       float margin) {
    const engine::Rect box = list.DrawnBy(holder).front()->quad.Bounds();
    int texts = 0;
    for (const engine::DrawCommand& c : list.commands) {
        if (c.kind != engine::DrawKind::Text || !Under(c.source, holder)) continue;
        ++texts;
        const float centre = c.quad.Bounds().Center().x;
        const float half = float(m.Width(c)) * 0.5f;
        EXPECT_GE(centre - half, box.min.x + margin) << '"' << c.text << "\" in " << holder.name();
        EXPECT_LE(centre + half, box.max.x - margin) << '"' << c.text << "\" in " << holder.name();
        const float middle = c.quad.Bounds().Center().y;
        const float lineHalf = float(m.LineHeight(c)) * 0.5f;
        EXPECT_GE(middle - lineHalf, box.min.y) << '"' << c.text << "\" in " << holder.name();
        EXPECT_LE(middle + lineHalf, box.max.y) << '"' << c.text << "\" in " << holder.name();
    }
    EXPECT_GT(texts, 0) << holder.name();
}

class AdsInTheWindow : public DesktopTest,
                       public ::testing::WithParamInterface<engine::ScreenSize> {
  public:
    SandboxAdOverlay& Overlay() {
        auto* o = dynamic_cast<SandboxAdOverlay*>(&session->sandbox().host().presenter());
        EXPECT_NE(o, nullptr);
        return *o;
    }
};

TEST_P(AdsInTheWindow, BannerAndFullScreenTextsFitWhatHoldsThem) {
    const engine::ScreenSize size = GetParam();
    const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    Start("main", 5, size.width, size.height);
    Run(1.0);
    Measure m(session->app().settings().fontPath);
    SandboxAdOverlay& overlay = Overlay();
    while (overlay.FullScreenShowing()) overlay.Close();
    for (const services::AdNetwork* n : services::kAdNetworks) overlay.ShowBanner(n->letter, "x");
    Run(0.2);
    Screenshot(Keep("banners-" + tag + ".png"));
    std::size_t strips = 0;
    for (engine::Transform* t : world().Find("Ad_Banners")->transform().children()) {
        ++strips;
        ExpectTextsInside(m, backend().lastFrame(), t->gameObject(), 4);
    }
    EXPECT_EQ(strips, services::kAdNetworks.size());

    // The longest network and format, and a full ad unit id.
    services::FullScreenAd ad;
    ad.id = 1;
    ad.network = services::kIronSource.letter;
    ad.format = services::AdFormat::Rewarded;
    ad.adUnit = "ca-app-pub-3940256099942544/5224354917";
    ad.closeAfter = 5;
    overlay.ShowFullScreen(ad, [](services::AdEnd) {});
    Run(0.2);
    Screenshot(Keep("rewarded-" + tag + ".png"));
    const engine::DrawList& frame = backend().lastFrame();
    engine::GameObject* card = world().Find("Ad_Card");
    ASSERT_NE(card, nullptr);
    ExpectTextsInside(m, frame, *card, 8);
    // The play mark sits clear of the title.
    const engine::GameObject* mark = world().Find("Ad_Mark");
    const engine::GameObject* title = world().Find("Ad_Title");
    ASSERT_TRUE(mark && title);
    const engine::DrawCommand& t = *frame.DrawnBy(*title).front();
    EXPECT_GE(frame.DrawnBy(*mark).front()->quad.Bounds().min.y,
              t.quad.Bounds().Center().y + float(m.LineHeight(t)) * 0.5f);
    // The ad and its card are on the screen whole.
    const engine::Rect c = frame.DrawnBy(*card).front()->quad.Bounds();
    EXPECT_GE(c.min.x, 0);
    EXPECT_LE(c.max.x, float(size.width));
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdsInTheWindow,
                         ::testing::Values(engine::ScreenSize{800, 600},
                                           engine::ScreenSize{1280, 720},
                                           engine::ScreenSize{540, 1170}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The privacy screen's Agree looks different, fainter, until the box is ticked.
TEST_F(DesktopTest, AgreeLooksUnusableUntilTheBoxIsTicked) {
    Start("home");
    auto* overlay = dynamic_cast<SandboxAdOverlay*>(&session->sandbox().host().presenter());
    ASSERT_NE(overlay, nullptr);
    for (int i = 0; i < 300; ++i) {
        Run(0.1);
        if (overlay->FullScreenShowing()) overlay->Close();
        if (LoadingManager::instance && LoadingManager::instance->Privacy_Screen &&
            LoadingManager::instance->Privacy_Screen->activeInHierarchy() && i > 150)
            break;
    }
    LoadingManager& m = *LoadingManager::instance;
    ASSERT_TRUE(m.Privacy_Screen->activeInHierarchy());
    Run(0.5);
    const engine::Rect agree = m.Agree->transform().WorldRect();
    auto meanLuma = [&](const Pixels& p) {
        double sum = 0;
        int n = 0;
        for (float x = agree.min.x + 10; x < agree.max.x - 10; x += 3)
            for (float y = agree.min.y + 10; y < agree.max.y - 10; y += 3, ++n)
                sum += Luma(p.At({x, y}));
        return sum / n;
    };
    const double unticked = meanLuma(Screenshot(Keep("privacy-unticked.png")));
    m.toggle->SetIsOn(true);
    Run(0.2);
    const double ticked = meanLuma(Screenshot(Keep("privacy-ticked.png")));
    // Faded over the light card, the unusable button is lighter.
    EXPECT_GT(unticked, ticked + 20) << unticked << " / " << ticked;
}

// The native ad on the level-complete panel shows its icon's picture, not a blank square.
TEST_F(DesktopTest, TheNativeAdShowsItsIcon) {
    Start("main", 5);
    Run(5.0);  // the ad configuration is applied and AdMob has started
    GameController* g = GameController::instance;
    ASSERT_NE(g, nullptr);
    DDOL_Manager::Instance->StartCoroutine(
        DDOL_Manager::Instance->Fade_In_Pop_Up(g->Level_Complete_Panel));
    engine::GameObject* icon = nullptr;
    for (int i = 0; i < 60 && !icon; ++i) {
        Run(0.1);
        icon = world().Find("Native_Icon");
    }
    ASSERT_NE(icon, nullptr) << "no native ad shown";
    Run(1.0);  // the panel's fade
    const Pixels shot = Screenshot(Keep("native.png"));
    const engine::Rect r = icon->transform().WorldRect();
    std::set<std::uint32_t> colours;
    for (float x = r.min.x + 2; x < r.max.x - 2; x += 1)
        for (float y = r.min.y + 2; y < r.max.y - 2; y += 1) colours.insert(shot.At({x, y}));
    EXPECT_GT(colours.size(), 8u);
}

// A full-screen ad in the window pauses the game behind it, as minimising the window does: the
// level's countdown stands still while the ad's own countdown runs; closing it resumes play.
TEST_F(DesktopTest, AFullScreenAdPausesTheGameBehindItAsAMinimisedWindowDoes) {
    Start("main", 5);
    auto* overlay = dynamic_cast<SandboxAdOverlay*>(&session->sandbox().host().presenter());
    ASSERT_NE(overlay, nullptr);
    for (int i = 0; i < 30; ++i) {
        Run(0.1);
        while (overlay->FullScreenShowing()) overlay->Close();
    }
    ASSERT_NE(Timer::Inst, nullptr);
    ASSERT_FALSE(world().gameHeld());
    // Frames for so many of the platform's seconds, whatever the game's clock does.
    auto realFrames = [&](double seconds, const std::function<bool()>& until = nullptr) {
        const double end = world().time().unscaledTime + seconds;
        while (world().time().unscaledTime < end && !(until && until())) session->Frame();
    };
    const float playing = Timer::Inst->timeLeft;
    Run(0.3);
    ASSERT_LT(Timer::Inst->timeLeft, playing) << "the level's countdown does not run";

    // An interstitial as a network shows one (its 3 s countdown is the sandbox's default).
    const auto owner = std::make_shared<int>(0);
    std::optional<services::AdEnd> end;
    session->sandbox().host().Show(
        'G', services::AdFormat::Interstitial, "unit", 1, owner, [](bool) {},
        [&](services::AdEnd e) { end = e; });
    realFrames(1.0, [&] { return overlay->FullScreenShowing(); });
    ASSERT_TRUE(overlay->FullScreenShowing());
    session->Frame();
    const float atShow = Timer::Inst->timeLeft;
    const double gameTime = world().time().time;
    realFrames(3.5);  // past the ad's 3 s countdown
    EXPECT_EQ(Timer::Inst->timeLeft, atShow);
    EXPECT_EQ(world().time().time, gameTime);
    EXPECT_TRUE(world().application().isPaused);
    engine::GameObject* close = world().Find("Ad_Close");
    ASSERT_NE(close, nullptr);
    auto* label = close->transform().GetChild(0).gameObject().GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Close") << "the ad's countdown stood still with the game";
    Click(CentreOf(*close));
    session->Frame();
    EXPECT_FALSE(overlay->FullScreenShowing());
    EXPECT_EQ(end, services::AdEnd::Completed);
    EXPECT_FALSE(world().application().isPaused);
    Run(0.3);
    EXPECT_LT(Timer::Inst->timeLeft, atShow);

    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(world().application().isPaused);
    const float minimised = Timer::Inst->timeLeft;
    realFrames(1.0);
    EXPECT_EQ(Timer::Inst->timeLeft, minimised);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(world().application().isPaused);
    Run(0.3);
    EXPECT_LT(Timer::Inst->timeLeft, minimised);
}

// The session ends while the game's own AdMob interstitial (its start-up one) is on the screen:
// the overlay, the sandbox host and the ad go with it. The ad on screen holds itself, as the SDK
// holds a shown ad, and its end goes through the overlay, which the host owns.
TEST_F(DesktopTest, EndingTheSessionUnderAFullScreenAdLeavesNothingBehind) {
    Start("home");
    auto* overlay = dynamic_cast<SandboxAdOverlay*>(&session->sandbox().host().presenter());
    ASSERT_NE(overlay, nullptr);
    for (int i = 0; i < 300 && !overlay->FullScreenShowing(); ++i) Run(0.1);
    ASSERT_TRUE(overlay->FullScreenShowing());
    ASSERT_EQ(overlay->State()["fullScreen"]["network"], "G");
    const std::weak_ptr<SandboxAdOverlay> left = overlay->weak_from_this();
    session.reset();
    EXPECT_TRUE(left.expired()) << "the overlay, and the host that owns it, outlived the session";
}

}  // namespace
