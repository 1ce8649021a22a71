/*
 * Turns command-line arguments into options, builds the window and the game from them, and drives
 * the frame loop to an exit code. Main parses first, so help and bad arguments never open a
 * window, then constructs a Session, which makes the back end, the artwork, the sandbox services
 * and the app in that order. The loop's callback watches for the first painted frame, and both the
 * timing report and the screenshot delay count from it. Frame and RunFor step the same session by
 * hand, without Main's loop.
 */
#include "app/desktop/Desktop.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include "scenes/SandboxAdOverlay.h"
#include "scenes/art/Artwork.h"
#include "services/WallClock.h"

namespace desktop {

namespace {

// Accepts text only when the whole of it is one number: "12" gives 12, while "", "12x" and " 12"
// give nothing. An out-of-range value also fails, through ec, as does a minus sign for an unsigned
// T.
template <class T>
std::optional<T> Number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// "1280x720" gives {1280, 720}. The split is at the first x, so "1280x720x2" leaves "720x2" for
// the height, which Number refuses.
std::optional<std::pair<int, int>> Size(const std::string& text) {
    auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = Number<int>(text.substr(0, x)), h = Number<int>(text.substr(x + 1));
    if (!w || !h || *w < 320 || *h < 240 || *w > 16384 || *h > 16384) return std::nullopt;
    return std::pair{*w, *h};
}

// Peak resident memory of this process, in kilobytes (0 when unknown).
long PeakKilobytes() {
    // Linux reports the peak as a VmHWM line. Where the file cannot be opened the loop has nothing
    // to read and the result is 0. The offset 6 skips "VmHWM:", and strtol passes over the blanks
    // and stops at the unit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

}  // namespace

std::string Usage() {
    return R"(usage: flitter [options]
  --size WxH           window size (default 1280x720); the window is resizable
  --fullscreen         fill the screen
  --screenshot FILE    save a PNG of the window, then quit
  --after SECONDS      when to take it: seconds after the first frame (default 0)
  --scene home|main    the first scene (default home)
  --level N            the stored level to play
  --data DIR           data folder (preference store, log, records)
  --settings FILE      settings override file
  --sandbox FILE       sandbox services' profile
  --seed N             the game's random seed (default: from the clock)
  --renderer NAME      SDL render driver: software (default), opengl, ... or "" for SDL's choice
  --no-vsync           present without waiting for the display
  --mute               no sound device
  --timing             print start-up figures on standard error
Keys: arrows move the focus frame, Enter or Space press, Tab switches between the board and the
buttons, Escape is the back key, F12 saves a screenshot (flitter-NNN.png).)";
}

// Reads from left to right and stops at the first error, so options after it are not applied. A
// repeated option keeps its last value. Help does not stop the reading, but Main looks at it
// before the error, so "--help --bogus" still prints the usage and returns 0.
Parsed ParseOptions(const std::vector<std::string>& args) {
    Parsed parsed;
    Options& o = parsed.options;
    o.app.seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // GameAppOptions echoes the log by default; here it stays off unless --log is given.
    o.app.echoLog = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            continue;
        }
        if (a == "--fullscreen") {
            o.window.fullscreen = true;
            continue;
        }
        if (a == "--no-vsync") {
            o.window.vsync = false;
            continue;
        }
        if (a == "--mute") {
            o.window.audio = false;
            continue;
        }
        if (a == "--timing") {
            o.timing = true;
            continue;
        }
        if (a == "--log") {
            o.app.echoLog = true;
            continue;
        }
        static const std::vector<std::string> kTakesValue = {
            "--size", "--screenshot", "--after",   "--scene", "--level",
            "--data", "--settings",   "--sandbox", "--seed",  "--renderer"};
        // Checked before a value is looked for, so a mistyped last option is reported as unknown,
        // not as lacking a value.
        if (std::find(kTakesValue.begin(), kTakesValue.end(), a) == kTakesValue.end()) {
            parsed.error = (a.starts_with('-') ? "unknown option " : "unknown argument ") + a;
            return parsed;
        }
        if (i + 1 >= args.size()) {
            parsed.error = a + " needs a value";
            return parsed;
        }
        // The next argument is taken whatever it looks like: "--after -1" reaches the range check
        // with "-1" instead of being read as another option.
        const std::string& v = args[++i];
        if (a == "--size") {
            if (auto s = Size(v))
                std::tie(o.window.width, o.window.height) = *s;
            else
                parsed.error = "--size wants WxH (320x240 to 16384x16384), got " + v;
        } else if (a == "--screenshot") {
            // The folder must be there: a mistyped one is told now, not made.
            const std::filesystem::path file(v);
            // A bare name such as "shot.png" has no parent path, so the current folder is the one
            // tested.
            const std::filesystem::path folder =
                file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
            std::error_code ec;
            // A path ending in a slash has no filename and is refused. The error_code overload
            // below makes an unreadable folder count as absent instead of throwing.
            if (v.empty() || !file.has_filename())
                parsed.error = "--screenshot wants a file";
            else if (!std::filesystem::is_directory(folder, ec))
                parsed.error = "--screenshot: the folder " + folder.string() + " does not exist";
            else
                o.screenshot = v;
        } else if (a == "--after") {
            auto s = Number<double>(v);
            // from_chars accepts "nan" and "inf". NaN would pass both range comparisons, which are
            // false for it, so isfinite has to catch it.
            if (!s || !std::isfinite(*s) || *s < 0 || *s > 3600)
                parsed.error = "--after wants seconds (0 to 3600), got " + v;
            else
                o.screenshotAfter = *s;
        } else if (a == "--scene") {
            if (v != "home" && v != "main")
                parsed.error = "--scene wants home or main, got " + v;
            else
                o.app.firstScene = v;
        } else if (a == "--level") {
            auto n = Number<int>(v);
            if (!n || *n < 1 || *n > 100000)
                parsed.error = "--level wants a level from 1, got " + v;
            else
                o.level = *n;
        } else if (a == "--data") {
            if (v.empty())
                parsed.error = "--data wants a folder";
            else
                o.app.dataFolder = v;
        } else if (a == "--settings") {
            o.app.settingsFile = v;
        } else if (a == "--sandbox") {
            o.sandbox.profile = v;
        } else if (a == "--seed") {
            if (auto n = Number<std::uint64_t>(v))
                o.app.seed = *n;
            else
                parsed.error = "--seed wants a non-negative integer, got " + v;
        } else if (a == "--renderer") {
            o.window.renderer = v;
        }
        // One check serves all the branches above, which only set the error text.
        if (!parsed.error.empty()) return parsed;
    }
    return parsed;
}

Session::Session(const Options& options) {
    // A picture's texture (a few MiB for a backdrop) goes with its scene. Past its first free
    // glibc would raise its mmap threshold to that size and keep the next ones in the heap,
    // where freed memory is not returned: the threshold stays where it is.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The settings name the font, so they are read (once) before the window opens.
    app::GameAppOptions appOptions = options.app;
    // The command line's level wins over one already in the app options; GameApp sees only the
    // latter.
    if (options.level) appOptions.level = options.level;
    if (!appOptions.settings)
        appOptions.settings =
            app::Settings::Load(appOptions.settingsFile, &appOptions.settingsWarnings);
    engine::SdlOptions window = options.window;
    if (window.fontPath.empty()) window.fontPath = appOptions.settings->fontPath;
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    backend_ = std::make_unique<engine::SdlBackend>(window);
    auto t1 = Clock::now();
    if (!appOptions.artwork) {
        // Drawn at the window's own density (as the canvases scale the 1920 x 1080 reference),
        // so a smaller window spends less time and memory on it.
        const engine::ScreenSize screen = backend_->Screen();
        // The square root of the area ratio gives one scale for both axes. At 1280x720 it is
        // sqrt(0.667 * 0.667), about 0.67; at 1920x1080 it is 1.
        const float density =
            std::sqrt(float(screen.width) / 1920.0f * float(screen.height) / 1080.0f);
        appOptions.artwork = art::Artwork::Draw(std::clamp(density, 0.25f, 4.0f));
    }
    // The sandbox networks' ads show in the window, and the player closes them.
    app::SandboxOptions sandbox = options.sandbox;
    // The presenter needs the world, which does not exist yet, so a factory is stored and
    // SandboxServices::Make calls it later. The lambda holds its own share of the artwork.
    if (!sandbox.adPresenter)
        sandbox.adPresenter = [artwork = appOptions.artwork](engine::World& world) {
            return std::make_shared<SandboxAdOverlay>(world, artwork);
        };
    // Reminders fall due on the system's clock, which runs on while game time stands still
    // (minimised, under an ad), as a phone's does.
    if (!sandbox.wallClock) sandbox.wallClock = std::make_shared<services::SystemWallClock>();
    // The typed pointer is kept for sandbox(), while the app shares the same object as its
    // ServiceSource.
    sandbox_ = std::make_shared<app::SandboxServices>(std::move(sandbox));
    appOptions.services = sandbox_;
    app_ = std::make_unique<app::GameApp>(*backend_, appOptions);
    app_->Start();
    // Taken after Start, so appMs_ covers drawing the artwork and loading the first scene as well
    // as making the app.
    auto t2 = Clock::now();
    windowMs_ = std::chrono::duration<double, std::milli>(t1 - t0).count();
    appMs_ = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

void Session::Frame() {
    backend_->Frame(world());
}

void Session::RunFor(double gameSeconds) {
    const double until = world().time().time + gameSeconds;
    // Game time stands still while the app is paused (an ad on screen): give up after the same
    // time in real frames, as World::RunFor does.
    const double realLimit = world().time().unscaledTime + std::max(gameSeconds, 0.0) * 4 + 1;
    // For 2 game seconds the unscaled limit is 2 * 4 + 1 = 9 seconds. The guard ends the loop even
    // if neither clock advances, and a zero or negative request runs no frame.
    for (int guard = 0; world().time().time < until && world().time().unscaledTime < realLimit &&
                        !done() && guard < 100000;
         ++guard)
        Frame();
}

bool Session::done() const {
    // The window and the game can each ask to quit, and either is enough.
    return backend_->quitRequested() || app_->world().application().quitRequested;
}

// Returns 2 for bad arguments, 1 when the session cannot be made or a requested screenshot was not
// saved, and 0 otherwise.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         std::chrono::steady_clock::time_point started) {
    Parsed parsed = ParseOptions(args);
    if (parsed.help) {
        out << Usage() << '\n';
        return 0;
    }
    if (!parsed.error.empty()) {
        err << "flitter: " << parsed.error << '\n' << Usage() << '\n';
        return 2;
    }
    const Options& options = parsed.options;
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(options);
    } catch (const std::exception& e) {
        err << "flitter: " << e.what() << '\n';
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::optional<Clock::time_point> firstFrame;
    bool screenshotAsked = false;
    engine::SdlBackend& backend = session->backend();
    backend.Run(session->world(), [&](engine::FrameOutcome& frame) {
        // A step need not paint, so the painted count decides when the first frame has happened,
        // not the first call of this callback.
        if (!firstFrame && backend.framesPainted() > 0) {
            firstFrame = Clock::now();
            if (options.timing)
                err << "flitter: first frame " << ms(*firstFrame - started) << " ms after start ("
                    << backend.rendererName() << ", " << backend.Screen().width << "x"
                    << backend.Screen().height << "; window " << session->windowMs() << " ms, app "
                    << session->appMs() << " ms)\n";
        }
        if (!options.screenshot || !firstFrame) return true;
        // Returning false ends the loop, which happens once the back end reports the outcome of
        // the request. Until then the request is not repeated.
        if (screenshotAsked) return !backend.savedScreenshot();
        const double left = options.screenshotAfter -
                            std::chrono::duration<double>(Clock::now() - *firstFrame).count();
        if (left <= 0) {
            backend.RequestScreenshot(*options.screenshot);  // the next frame paints and saves it
            screenshotAsked = true;
            // No rest after the request, so the frame that takes the picture comes at once.
            frame.idleSeconds = 0;
        } else {
            // Shortens the rest so that a still scene wakes in time. With 1.5 seconds left, a rest
            // of 5 becomes 1.5, one of 0.2 stays, and an unset one becomes 1.5.
            frame.idleSeconds = std::min(frame.idleSeconds.value_or(left), left);
        }
        return true;
    });
    int code = 0;
    if (options.screenshot) {
        const auto& saved = session->backend().savedScreenshot();
        // Nothing is set when the window closed before the picture was taken, and an empty path
        // does not count as saved either; both give exit code 1.
        if (saved && !saved->empty())
            out << "flitter: saved " << saved->string() << '\n';
        else
            code = 1;
    }
    if (options.timing)
        err << "flitter: peak memory " << PeakKilobytes() / 1024.0 << " MiB, "
            << session->backend().framesPainted() << " frames painted\n";
    return code;
}

}  // namespace desktop
