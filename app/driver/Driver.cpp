/*
 * Turns text commands into a headless run of the game. Main parses the options, opens the script
 * if one is given and builds a Driver, which starts the app on its own back end; Run then reads a
 * line at a time, passes it through Execute and Dispatch to a handler, and prints the reply.
 * Handlers act on the back end or the world, and many step one frame so the game has handled the
 * change before the answer. A refused command is an ordinary reply starting with "error: " and the
 * run goes on; only unreadable input or an exception stops it early. The temporary data folder is
 * shared with a signal handler through globals, so their order of writing matters.
 */
#include "app/driver/Driver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/BotRoutes.h"
#include "app/driver/GameView.h"
#include "engine/Http.h"
#include "engine/Numbers.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "engine/Ui.h"

namespace driver {

namespace {

using nlohmann::json;

// With maxWords 0 the whole line is split at white space. Otherwise the last allowed word takes
// the rest of the line, inner spaces kept and trailing blanks cut: `board load [1, 2]` with 3
// gives `board`, `load` and `[1, 2]`.
std::vector<std::string> SplitWords(std::string_view line, std::size_t maxWords = 0) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // True when the word about to be read is the last one allowed. Leading blanks are already
        // skipped, so i stands on a visible byte and the search for the end cannot come up empty.
        if (maxWords && words.size() + 1 == maxWords) {
            std::size_t end = line.find_last_not_of(" \t\r\n");
            words.emplace_back(line.substr(i, end - i + 1));
            break;
        }
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// The number must fill the whole text: for "12x" parsing stops before the x, end falls short of
// the text's end and the result is empty. Callers therefore need no check for trailing bytes.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Infinity, NaN and negative values are refused here, so callers only compare with their own
// limits. Zero passes: `wait 0` is valid, while --dt has to refuse it by its minimum.
std::optional<double> ParseSeconds(std::string_view text) {
    auto v = ParseNumber<double>(text);
    if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
    return v;
}

// Splits at the first x, so "1920x1080x2" fails because "1080x2" is no number. Both limits are
// inclusive, and the option and the `screen` command share them.
std::optional<engine::ScreenSize> ParseScreen(std::string_view text) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = ParseNumber<int>(text.substr(0, x));
    auto h = ParseNumber<int>(text.substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384) return std::nullopt;
    return engine::ScreenSize{*w, *h};
}

// Keys written by an older build may hold bytes that are not UTF-8: shown replaced.
std::string Dump(const json& value) {
    // The replace handler matters because dump throws on invalid UTF-8 by default. Indent -1 keeps
    // the JSON on one line, so a reply stays one line.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The prefix is what tells a caller that a command failed: the exit status of the run does not
// show it.
std::string Error(std::string_view what) {
    return "error: " + std::string(what);
}

std::filesystem::path MakeTempFolder() {
    // mkdtemp: a fresh name no one else can have taken, made 700 at once.
    std::string pattern = (std::filesystem::temp_directory_path() / "flitter-run-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the writable
    // buffer, and pattern holds the real path afterwards. A failure throws, which Main reports
    // with status 1.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary data folder in " +
                                 std::filesystem::temp_directory_path().string() + ": " +
                                 std::strerror(errno));
    return pattern;
}

#ifdef __EMSCRIPTEN__
// Under node a WebAssembly program sees no signals: a stopped run leaves its folder behind.
void RemoveOnStopSignals(const std::filesystem::path&) {}
// Empty like its partner, so RunFolder can call both on every platform without a check of its own.
void ForgetOnStopSignals(const std::filesystem::path&) {}
#else
// The temporary folder of the run, removed by a stopping signal (the destructor does not run
// then). The handler may only use async-signal-safe calls: the path is copied in beforehand and
// the tree removed with plain system calls. One folder at a time: the newest run's.
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A fixed buffer, since a signal handler may not allocate. Its content counts only while
// gStopFolderSet is true.
char gStopFolder[PATH_MAX];
// Says that gStopFolder holds a complete path. It is cleared before the path is rewritten and set
// again after, and the handler takes it with an exchange so that the removal starts once.
std::atomic<bool> gStopFolderSet{false};
// Entry i belongs to kStopSignals[i]; the handler puts that action back before raising the signal
// again.
struct sigaction gPreviousActions[std::size(kStopSignals)];

// Follows the record layout the getdents64 system call fills in. The name runs on past its one
// declared byte up to a zero, and reclen is the length of the whole record, so sizeof must not be
// used to step to the next one.
struct LinuxDirent64 {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Works from open folder descriptors and entry names, so no path has to be joined and no memory
// allocated inside the signal handler. O_NOFOLLOW keeps it from entering a symbolic link, whose
// target may lie outside the tree.
void RemoveTreeAt(int parent, const char* name, int depth) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A name that does not open as a folder, such as a file or a symbolic link, is unlinked
    // itself; for a link the target stays untouched.
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    // Removing entries while reading the folder may skip some: read it again until it is empty.
    for (bool removed = true; removed && depth < 16;) {
        removed = false;
        ::lseek(fd, 0, SEEK_SET);
        // Records are read in place through a LinuxDirent64 pointer, so the buffer needs that
        // type's alignment and not just that of char.
        alignas(LinuxDirent64) char buffer[4096];
        for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
                // Moves on before the entry is used, so that the `continue` below cannot get stuck
                // on the same record.
                at += entry->reclen;
                const char* child = entry->name;
                // Skips "." and "..": following them would lead back into this folder or up into
                // its parent. A name like ".cache" is still removed.
                if (child[0] == '.' && (child[1] == 0 || (child[1] == '.' && child[2] == 0)))
                    continue;
                if (entry->type == DT_DIR)
                    RemoveTreeAt(fd, child, depth + 1);
                else
                    ::unlinkat(fd, child, 0);
                removed = true;
            }
        }
    }
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The exchange lets a second stopping signal that interrupts the removal pass it by. The signal
// being handled is blocked until the handler returns, so the raise takes effect then, under the
// restored action.
void RemoveFolderAndStop(int signal) {
    if (gStopFolderSet.exchange(false)) RemoveTreeAt(AT_FDCWD, gStopFolder, 0);
    // Then end as the signal would have: the parent sees the same status.
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (kStopSignals[i] == signal) ::sigaction(signal, &gPreviousActions[i], nullptr);
    ::raise(signal);
}

void RemoveOnStopSignals(const std::filesystem::path& folder) {
    const std::string absolute = std::filesystem::absolute(folder).string();
    // A path that does not fit, its closing zero included, is left out, and a folder registered
    // earlier stays registered because the flag has not been touched yet.
    if (absolute.size() >= sizeof gStopFolder) return;
    // Off while the path is copied: a signal arriving in the middle must not delete whatever a
    // half-written path names.
    gStopFolderSet = false;
    std::memcpy(gStopFolder, absolute.c_str(), absolute.size() + 1);
    // Installed once per process. A second installation would save RemoveFolderAndStop itself as
    // the previous action, and the raise would then call it again instead of ending the process.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = RemoveFolderAndStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &action, &gPreviousActions[i]);
        return true;
    }();
    (void)installed;
    // Last, when both the path and the handlers are in place.
    gStopFolderSet = true;
}

// Clears the flag only if the registered path is still this folder. When a newer run has
// registered its own, the end of the older run must not cancel it.
void ForgetOnStopSignals(const std::filesystem::path& folder) {
    if (gStopFolderSet && std::filesystem::absolute(folder).string() == gStopFolder)
        gStopFolderSet = false;
}
#endif

// Reads up to the next line feed, keeping at most kMaxCommandLineBytes: an endless line (a
// device given as the script) ends the run instead of filling the memory.
enum class LineRead { Line, End, TooLong };
// Reads from the stream buffer byte by byte so the limit is checked before a line can grow past
// it. A last line without a line feed is still returned as a Line; the call after it gives End. A
// carriage return stays in the text and is dropped later by SplitWords as white space.
LineRead ReadCommandLine(std::istream& in, std::string& line) {
    line.clear();
    // The true argument keeps leading white space, line feeds included. Without it blank lines
    // would vanish and Run's line numbers would no longer match the script.
    std::istream::sentry ok(in, true);
    if (!ok) return LineRead::End;
    std::streambuf& buffer = *in.rdbuf();
    for (;;) {
        const int c = buffer.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        // Checked after the line feed test, so a line of exactly kMaxCommandLineBytes bytes is
        // accepted and one more byte is too many.
        if (line.size() == kMaxCommandLineBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

// Hard limits so one command cannot run away with the machine.
constexpr long kMaxFrames = 10'000'000;
// A finer step makes a second of game time cost ever more frames; a coarser one skips past
// the game's own timings.
constexpr double kMinFrameStep = 1e-4;
// This limit and kMinFrameStep are written out by hand in the --dt error message, so change them
// together.
constexpr double kMaxFrameStep = 1.0;
// 24 * 3600 = 86400, the figure the usage text of Wait spells out.
constexpr double kMaxWaitSeconds = 24 * 3600;

}  // namespace

// The command list is plain text, not built from the table in Dispatch: a new command has to be
// added in both places.
std::string Usage() {
    return R"(usage: flitter-run [options]
Runs Flitter headless and reads commands, one per line, from standard input (or --script).
  --seed N          seed of every random draw of the run (default 1)
  --data DIR        preference store, log and service records (default: a new temporary folder)
  --screen WxH      screen size in pixels (default 1920x1080)
  --dt S            frame step in seconds (default 1/60)
  --sandbox FILE    ad-network behaviour profile for the stand-in SDKs
  --settings FILE   settings file overriding the shipped settings
  --scene home|main the first scene (default home)
  --script FILE     read commands from FILE instead of standard input
  --log             echo log lines to standard error
  --help            this text
Commands: frames N, wait SECONDS, tap ROW COL, press NAME, buttons, back down|up,
  net none|mobile|lan, app pause|resume, screen WxH, prefs get KEY, prefs set KEY VALUE,
  prefs dump, board, board set ROW COL NAME, board load JSON, state, log, events,
  bot play [LEVELS] [accept], scene NAME, quit.)";
}

// Stops at the first error, but reads on after --help. So `--help --bogus` sets both help and
// error, and Main, which looks at help first, prints the usage with status 0; `--bogus --help`
// returns before help is seen and ends with status 2.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    auto& o = parsed.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own step then passes it. The value is taken as it
        // stands, even with a leading dash: `--data --log` names a folder called "--log".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            continue;
        }
        if (a == "--log") {
            o.echoLog = true;
            continue;
        }
        // Checked before a value is taken, so a mistyped last option is reported as unknown and
        // not as lacking a value. A name added here also needs a branch below, or its value is
        // read and dropped.
        static constexpr std::string_view kTakesValue[] = {"--seed",   "--data",    "--screen",
                                                           "--dt",     "--sandbox", "--settings",
                                                           "--script", "--scene"};
        if (std::find(std::begin(kTakesValue), std::end(kTakesValue), a) == std::end(kTakesValue)) {
            parsed.error = (a.starts_with('-') ? "unknown option " : "unknown argument ") + a;
            return parsed;
        }
        auto v = value();
        if (!v) {
            parsed.error = a + " needs a value";
            return parsed;
        }
        if (a == "--seed") {
            auto n = ParseNumber<std::uint64_t>(*v);
            if (!n)
                parsed.error = "--seed wants a non-negative integer, got " + *v;
            else
                o.seed = *n;
        } else if (a == "--data") {
            // An empty folder would fall back to the settings' own data folder.
            if (v->empty())
                parsed.error = "--data wants a folder";
            else
                o.dataFolder = *v;
        } else if (a == "--screen") {
            auto s = ParseScreen(*v);
            if (!s)
                parsed.error = "--screen wants WxH (64..16384), got " + *v;
            else
                o.screen = *s;
        } else if (a == "--dt") {
            auto s = ParseSeconds(*v);
            // The lower limit also keeps zero out, which matters because Wait divides by the step.
            if (!s || *s < kMinFrameStep || *s > kMaxFrameStep)
                parsed.error = "--dt wants seconds from 0.0001 to 1, got " + *v;
            else
                o.dt = *s;
        } else if (a == "--sandbox") {
            o.sandbox = *v;
        } else if (a == "--settings") {
            o.settings = *v;
        } else if (a == "--script") {
            o.script = *v;
        } else if (a == "--scene") {
            if (*v != "home" && *v != "main")
                parsed.error = "--scene wants home or main, got " + *v;
            else
                o.scene = *v;
        }
        if (!parsed.error.empty()) return parsed;
    }
    return parsed;
}

// Returns 0 for help or a run that reached its end, 2 for bad options, an unusable script, bad
// settings or an unreadable command line, and 1 for other exceptions. A command answered with an
// error does not change the status.
int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
         std::ostream& err) {
    auto parsed = ParseOptions(args);
    if (parsed.help) {
        out << Usage() << '\n';
        return 0;
    }
    if (!parsed.error.empty()) {
        err << "flitter-run: " << parsed.error << "\n" << Usage() << '\n';
        return 2;
    }
    // Open the script before the app starts: a run that cannot read it leaves the data folder
    // alone.
    std::ifstream script;
    if (parsed.options.script) {
        // A folder opens like a file and fails only at the first read, after the app started.
        std::error_code ec;
        // The error_code form does not throw for a missing path: it answers false, and the open
        // below reports the failure.
        if (std::filesystem::is_directory(*parsed.options.script, ec)) {
            err << "flitter-run: the script " << parsed.options.script->string()
                << " is a folder\n";
            return 2;
        }
        script.open(*parsed.options.script);
        if (!script) {
            err << "flitter-run: cannot read " << parsed.options.script->string() << '\n';
            return 2;
        }
    }
    try {
        // Built inside the try block because starting the app can throw. Members already
        // constructed are destroyed then, so a temporary folder goes away even when the start
        // fails.
        Driver d(parsed.options);
        return d.Run(parsed.options.script ? script : in, out, err);
    } catch (const engine::SettingsError& e) {
        err << "flitter-run: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "flitter-run: " << e.what() << '\n';
        return 1;
    }
}

// Only a folder made here is owned and later deleted; one given with --data outlives the run.
RunFolder::RunFolder(const std::optional<std::filesystem::path>& given) {
    if (given) {
        path_ = *given;  // the app makes it when it starts
    } else {
        path_ = MakeTempFolder();
        owned_ = true;
        RemoveOnStopSignals(path_);
    }
}

// Forgets the folder first, so that the signal handler does not walk the tree while remove_all is
// at work. Errors go into ec because a destructor must not throw.
RunFolder::~RunFolder() {
    if (!owned_) return;
    ForgetOnStopSignals(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The later initialisers read options_, since the parameter has been moved from. This needs
// options_ to be declared ahead of dataFolder_ and backend_ in the class, as members are built in
// that order.
Driver::Driver(DriverOptions options)
    : options_(std::move(options)),
      dataFolder_(options_.dataFolder),
      backend_(options_.dt, options_.screen) {
    app::GameAppOptions appOptions;
    appOptions.settingsFile = options_.settings;
    appOptions.dataFolder = dataFolder_.path();
    appOptions.seed = options_.seed;
    app::SandboxOptions sandbox;
    sandbox.profile = options_.sandbox;
    // Shared on purpose: the app uses the object as its services, while State and Events read from
    // the same one through sandbox_.
    sandbox_ = std::make_shared<app::SandboxServices>(std::move(sandbox));
    appOptions.services = sandbox_;
    appOptions.firstScene = options_.scene;
    appOptions.echoLog = options_.echoLog;
    appOptions.audioSamples = false;  // the headless back end records which clip plays, no sound
    app_ = std::make_unique<app::GameApp>(backend_, appOptions);
    // A run gives the same answers on a slow network as on a fast one.
    world().http().WaitForAnswers(true);
    // Comes after WaitForAnswers, so requests made during the start already fall under it.
    app_->Start();
}

Driver::~Driver() = default;

// The line number starts at 1 and counts blank and comment lines too, so an error message points
// at the right place in the script. The end of the input and `quit` both give 0.
int Driver::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    for (long number = 1; !finished_; ++number) {
        LineRead read;
        try {
            read = ReadCommandLine(in, line);
        } catch (const std::ios_base::failure& e) {
            err << "flitter-run: cannot read command line " << number << ": " << e.what() << '\n';
            return 2;
        }
        if (read == LineRead::End) break;
        if (read == LineRead::TooLong) {
            err << "flitter-run: command line " << number << " is longer than "
                << kMaxCommandLineBytes << " bytes\n";
            return 2;
        }
        std::string reply = Execute(line);
        // Blank and comment lines have an empty reply and print nothing. The flush lets a program
        // on the other end of a pipe wait for each answer before it sends the next command.
        if (!reply.empty()) out << reply << '\n' << std::flush;
    }
    return 0;
}

std::string Driver::Execute(std::string_view line) {
    // Answers echo outside bytes (an unknown command, a key): shown safely, every answer is
    // UTF-8 without control characters, one line per line feed.
    return engine::ShowSafely(Dispatch(line), true);
}

std::string Driver::Dispatch(std::string_view line) {
    auto words = SplitWords(line);
    if (words.empty() || words[0].starts_with('#')) return "";
    const std::string& verb = words[0];
    // `board load` takes the rest of the line as one JSON text.
    if (verb == "board" && words.size() >= 2 && words[1] == "load") {
        // Splits again with a limit of 3 so spaces inside the JSON survive. Dropping the first
        // word leaves `load` and the text; with no text only `load` is left, and Board answers
        // with its usage.
        auto rest = SplitWords(line, 3);
        return Board(std::vector<std::string>(rest.begin() + 1, rest.end()));
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    using Handler = std::string (Driver::*)(const std::vector<std::string>&);
    // Pairs a verb with the method that gets the words after it. Argument counts are not checked
    // here, so a handler has to do that before it reads args.
    static const std::pair<const char*, Handler> kCommands[] = {
        {"frames", &Driver::Frames}, {"wait", &Driver::Wait},       {"tap", &Driver::Tap},
        {"press", &Driver::Press},   {"buttons", &Driver::Buttons}, {"back", &Driver::Back},
        {"net", &Driver::Net},       {"app", &Driver::AppCommand},  {"screen", &Driver::Screen},
        {"prefs", &Driver::Prefs},   {"board", &Driver::Board},     {"state", &Driver::State},
        {"log", &Driver::Log},       {"events", &Driver::Events},   {"bot", &Driver::Bot},
        {"scene", &Driver::Scene},   {"quit", &Driver::Quit},
    };
    for (const auto& [name, handler] : kCommands)
        if (verb == name) return (this->*handler)(args);
    return Error("unknown command '" + verb + "' (try --help)");
}

std::string Driver::Frames(const std::vector<std::string>& args) {
    // A wrong argument count and a bad number both end as an empty value, so one test covers them.
    // Zero is allowed and runs no frame.
    auto n = args.size() == 1 ? ParseNumber<long>(args[0]) : std::nullopt;
    if (!n || *n < 0 || *n > kMaxFrames)
        return Error("usage: frames N (0.." + std::to_string(kMaxFrames) + ")");
    for (long i = 0; i < *n; ++i) world().Step();
    return "ok";
}

// Two limits apply, on seconds and on frames. A full day at the default 1/60 step is 5,184,000
// frames and passes; at a step of 0.001 it would be 86,400,000 and is refused. At the finest step,
// 0.0001, the longest wait is about 1000 seconds.
std::string Driver::Wait(const std::vector<std::string>& args) {
    auto s = args.size() == 1 ? ParseSeconds(args[0]) : std::nullopt;
    if (!s || *s > kMaxWaitSeconds) return Error("usage: wait SECONDS (0..86400)");
    // At a fine frame step a long wait is more frames than one command may run.
    if (*s / options_.dt > static_cast<double>(kMaxFrames))
        return Error("wait " + args[0] + " is more than " + std::to_string(kMaxFrames) +
                     " frames at this frame step");
    // Game seconds; a stopped clock (a paused game) still lets real time pass.
    world().RunFor(*s);
    return "ok";
}

// Shared by Tap and Press. The step runs a frame after the press, so the reply is not given before
// the game has had a chance to act on it.
void Driver::PressPoint(engine::Vec2 point) {
    backend_.Press(point);
    world().Step();
}

// Unlike Press, a tap on a covered tile is still sent, as a finger would do it: whatever lies on
// top receives it, and the reply begins with "ok" but names the cover.
std::string Driver::Tap(const std::vector<std::string>& args) {
    auto r = args.size() == 2 ? ParseNumber<int>(args[0]) : std::nullopt;
    auto c = args.size() == 2 ? ParseNumber<int>(args[1]) : std::nullopt;
    if (!r || !c) return Error("usage: tap ROW COL");
    // Asked before the tile lookup, so a scene with no board is not reported as a missing tile.
    if (!BoardLaidOut()) return Error(kNoBoard);
    engine::GameObject* tile = FindTile(*r, *c);
    if (!tile) return Error("no tile at " + args[0] + " " + args[1] + " on this board");
    const engine::Vec2 centre = tile->transform().WorldRect().Center();
    if (!OnScreen(world(), centre))
        return Error("tile " + args[0] + " " + args[1] + " is off the screen");
    // One look at what lies under the centre answers both whether the press reaches the tile
    // and what covers it.
    const engine::PressResult under = world().ControlUnder(centre);
    engine::Component* reached = under.button;
    if (!reached) reached = under.toggle;
    const bool reaches = reached == ControlOf(*tile);
    engine::GameObject* hit = under.hit;
    PressPoint(centre);
    if (!reaches) return "ok (covered by " + (hit ? hit->name() : std::string("nothing")) + ")";
    return "ok";
}

std::string Driver::Press(const std::vector<std::string>& args) {
    if (args.size() != 1) return Error("usage: press NAME");
    // Several panels carry a button of the same name (Home_Btn, Retry_Btn): take the one a
    // player could press, else report on the most visible one.
    std::vector<engine::GameObject*> candidates = world().FindAll(args[0]);
    if (candidates.empty()) return Error("no object named " + args[0]);
    // Ranks how close an object is to being pressed: 0 no control, 1 hidden, 2 not pressable, 3
    // off the screen, 4 covered, 5 reachable. The order matches the checks below, so the winner
    // gives the most telling error.
    auto rank = [&](engine::GameObject* o) {
        engine::Component* c = ControlOf(*o);
        if (!c) return 0;
        if (!o->activeInHierarchy()) return 1;
        if (!ControlPressable(*c)) return 2;
        const engine::Vec2 centre = o->transform().WorldRect().Center();
        if (!OnScreen(world(), centre)) return 3;
        return ControlAt(world(), centre) == c ? 5 : 4;
    };
    // The strict comparison keeps the first of equals. With one hidden Home_Btn (1) and one
    // covered (4) the covered one is chosen, and the reply says what covers it.
    engine::GameObject* object = candidates.front();
    for (engine::GameObject* o : candidates)
        if (rank(o) > rank(object)) object = o;
    engine::Component* control = ControlOf(*object);
    if (!control) return Error(args[0] + " has no button or check box");
    if (!object->activeInHierarchy()) return Error(args[0] + " is hidden");
    if (!ControlPressable(*control)) return Error(args[0] + " is not interactable");
    const engine::Vec2 centre = object->transform().WorldRect().Center();
    if (!OnScreen(world(), centre)) return Error(args[0] + " is off the screen");
    if (ControlAt(world(), centre) != control) {
        engine::GameObject* hit = world().HitTest(centre);
        return Error(args[0] + " is covered by " +
                     (hit ? hit->name() : std::string("nothing under it")));
    }
    PressPoint(centre);
    return "ok";
}

std::string Driver::Buttons(const std::vector<std::string>& args) {
    if (!args.empty()) return Error("usage: buttons");
    return Dump(PressableButtons(world()));
}

// A full key press takes two commands, `back down` and `back up`, with a frame after each. Other
// commands may run in between while the key is down.
std::string Driver::Back(const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "down" && args[0] != "up"))
        return Error("usage: back down|up");
    backend_.SetBackKey(args[0] == "down");
    world().Step();
    return "ok";
}

// Runs no frame, unlike `back` and `app`: game code that works frame by frame meets the new state
// when a later command steps the world.
std::string Driver::Net(const std::vector<std::string>& args) {
    using engine::Reachability;
    if (args.size() == 1) {
        if (args[0] == "none")
            backend_.SetReachability(Reachability::NotReachable);
        else if (args[0] == "mobile")
            backend_.SetReachability(Reachability::ReachableViaCarrierDataNetwork);
        else if (args[0] == "lan")
            backend_.SetReachability(Reachability::ReachableViaLocalAreaNetwork);
        else
            return Error("usage: net none|mobile|lan");
        return "ok";
    }
    return Error("usage: net none|mobile|lan");
}

std::string Driver::AppCommand(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "pause")
        backend_.Pause();
    else if (args.size() == 1 && args[0] == "resume")
        backend_.Resume();
    else
        return Error("usage: app pause|resume");
    world().Step();
    return "ok";
}

std::string Driver::Screen(const std::vector<std::string>& args) {
    auto s = args.size() == 1 ? ParseScreen(args[0]) : std::nullopt;
    if (!s) return Error("usage: screen WxH (64..16384)");
    backend_.SetScreen(*s);
    return "ok";
}

// The number and the key are both checked before anything is stored, and Save runs only after
// SetInt succeeds. Keys cannot hold white space, because the line was split there: `prefs set a b
// 3` has one word too many and gets the usage.
std::string Driver::Prefs(const std::vector<std::string>& args) {
    auto& prefs = world().prefs();
    if (args.size() == 2 && args[0] == "get") return std::to_string(prefs.GetInt(args[1]));
    if (args.size() == 3 && args[0] == "set") {
        auto v = ParseNumber<int>(args[2]);
        if (!v) return Error("prefs set wants a 32-bit integer value, got " + args[2]);
        if (!engine::IsValidUtf8(args[1])) return Error("prefs set wants a UTF-8 key");
        if (!prefs.SetInt(args[1], *v)) return Error("the value was not saved (see the log)");
        prefs.Save();
        return "ok";
    }
    if (args.size() == 1 && args[0] == "dump") {
        // Starts as an object so that an empty store prints {} and not null. This JSON type sorts
        // its keys, so two dumps can be compared as text.
        json out = json::object();
        for (const auto& [key, value] : prefs.All()) out[key] = value;
        return Dump(out);
    }
    return Error("usage: prefs get KEY | prefs set KEY VALUE | prefs dump");
}

std::string Driver::Board(const std::vector<std::string>& args) {
    if (args.empty()) {
        auto board = BoardJson();
        if (!board) return Error(kNoBoard);
        return Dump(*board);
    }
    if (args[0] == "set") {
        auto r = args.size() == 4 ? ParseNumber<int>(args[1]) : std::nullopt;
        auto c = args.size() == 4 ? ParseNumber<int>(args[2]) : std::nullopt;
        if (!r || !c) return Error("usage: board set ROW COL NAME");
        // Two typed quotes stand for an empty cell, since splitting a line at white space can
        // never give an empty word.
        std::string name = args[3] == "\"\"" ? "" : args[3];
        std::string problem = SetTilePicture(*r, *c, name);
        if (!problem.empty()) return Error(problem);
        // Reached only when SetTilePicture reports no problem; a refused change leaves the lists
        // as they were.
        RebuildLists();
        return "ok";
    }
    if (args[0] == "load") {
        if (args.size() != 2) return Error("usage: board load JSON");
        std::string problem = LoadBoard(args[1]);
        if (!problem.empty()) return Error(problem);
        return "ok";
    }
    return Error("usage: board | board set ROW COL NAME | board load JSON");
}

std::string Driver::State(const std::vector<std::string>& args) {
    if (!args.empty()) return Error("usage: state");
    json s = StateJson(world(), backend_);
    // What the sandbox networks were asked and showed, and the reminders.
    s["sandbox"] = {{"tally", sandbox_->host().Tally()},
                    {"presenter", sandbox_->host().presenter().State()}};
    // Added here with the sandbox part because StateJson receives only the world and the back end,
    // while sandbox_ belongs to the driver.
    s["reminders"] = sandbox_->notifications().StateJson();
    return Dump(s);
}

std::string Driver::Log(const std::vector<std::string>& args) {
    if (!args.empty()) return Error("usage: log");
    // Starts as an array so that no log lines give [] and not null.
    json lines = json::array();
    for (const auto& line : world().log().Take())
        lines.push_back({{"level", engine::ToString(line.level)}, {"text", line.text}});
    return Dump(json{{"lines", lines}});
}

std::string Driver::Events(const std::vector<std::string>& args) {
    if (!args.empty()) return Error("usage: events");
    return Dump(json{{"events", sandbox_->TakeAnalyticsEvents()}});
}

// Accepts any scene the world knows, where the --scene option takes only home or main. The frame
// after the load runs before the reply, so the next command finds the world already stepped.
std::string Driver::Scene(const std::vector<std::string>& args) {
    if (args.size() != 1) return Error("usage: scene NAME");
    if (!world().HasScene(args[0])) return Error("no scene named " + args[0]);
    world().LoadScene(args[0]);
    world().Step();
    return "ok";
}

// Only sets the flag. Run still prints this reply, then leaves its loop before reading another
// line, and the normal destructors clean up a temporary folder.
std::string Driver::Quit(const std::vector<std::string>& args) {
    if (!args.empty()) return Error("usage: quit");
    finished_ = true;
    return "ok";
}

}  // namespace driver
