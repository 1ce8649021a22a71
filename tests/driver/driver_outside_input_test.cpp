// What comes from outside the program (bytes of commands, files named on the command line,
// signals) never ends a run badly, hangs it, or leaves the player's data open or behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/driver/Driver.h"
#include "support/TempFolder.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Tests declare it before the driver that works inside it, so the driver is destroyed first, while
// the folder's owner is still in scope.
struct Scratch : testsupport::TempFolder {
    Scratch() : TempFolder("outside") {}
};

// The two streams are kept apart so that a test can count the answers in `out` line by line and
// still print `err` as the reason when the status is wrong.
struct RunResult {
    int status;
    std::string out, err;
};

// The ad configuration address points at a closed local port: no run looks up a name.
fs::path OfflineSettings(const Scratch& s) {
    const fs::path file = s.path() / "offline.json";
    // Repeated calls with the same Scratch reuse the file. The temporary stream closes at the end
    // of the statement, so the text is on disk before the path is handed out.
    if (!fs::exists(file))
        std::ofstream(file) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
    return file;
}

// Runs the whole program inside the test process, with `input` as its standard input. A hang or a
// fatal signal in here would take the test program with it, so the tests that risk one call it
// from a forked child.
RunResult Main(std::vector<std::string> args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = driver::Main(args, in, out, err);
    return {status, out.str(), err.str()};
}

// A closing newline adds no empty last line: "ok\nok\n" gives two lines, so the size equals the
// number of answers. Empty lines in between do count, and a '\r' stays in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after each hit, not behind the whole match, so overlapping
    // hits count too: "aa" is found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Leaves the check to the JSON library: building the value accepts any bytes, and only `dump`,
// strict by default, throws on a sequence that is not UTF-8.
bool ValidUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

TEST(OutsideInput, UndecodableBytesNeverEndTheRun) {
    Scratch s;
    const std::string data = (s.path() / "data").string();
    const std::string settings = OfflineSettings(s).string();
    // 0xff can occur nowhere in UTF-8, c3 a9 is a complete two-byte letter, and c3 followed by a
    // space is a sequence cut short. So the first and third writes must fail while the second is
    // taken.
    const RunResult r = Main({"--scene", "main", "--settings", settings, "--data", data},
                             "prefs set \xff 1\nprefs set ok\xc3\xa9 2\nprefs set \xc3 3\n"
                             "prefs dump\nprefs get \xff\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    // Six commands, six answers. It has to be an ASSERT, because the indexing below would read
    // past the end of a shorter list.
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "ok");
    EXPECT_EQ(lines[2].rfind("error: ", 0), 0u) << lines[2];
    // The last argument turns exceptions off: bad text gives a discarded value, which the next
    // line turns into a readable failure instead of an abort.
    const json dump = json::parse(lines[3], nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << lines[3];
    EXPECT_EQ(dump.value("ok\xc3\xa9", -1), 2);
    EXPECT_EQ(dump.size(), 8u + 1u) << lines[3];  // the first-run keys and the one taken
    EXPECT_EQ(lines[4], "0");
    for (const auto& line : lines) EXPECT_TRUE(ValidUtf8(line)) << line;

    // A store that already holds such a key (written by an older build) still answers.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((fs::path(data) / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // The blob is the bytes 'A', 0xff, newline, 'B'. The cast keeps them unchanged as text, which
    // puts a key into the table that `prefs set` would have refused.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES(CAST(x'41ff0a42' AS TEXT), 5)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const RunResult again = Main({"--scene", "main", "--settings", settings, "--data", data},
                                 "prefs dump\nstate\nquit\n");
    EXPECT_EQ(again.status, 0) << again.err;
    const auto answers = Lines(again.out);
    // This count also shows that the newline inside the key was escaped: written raw, it would
    // split the dump into two lines and give four.
    ASSERT_EQ(answers.size(), 3u) << again.out;
    const json oldDump = json::parse(answers[0], nullptr, false);
    ASSERT_FALSE(oldDump.is_discarded()) << answers[0];
    // The bytes ef bf bd are U+FFFD, the replacement character, standing where 0xff was. The
    // default of -1 sets a missing key apart from the stored 5.
    EXPECT_EQ(oldDump.value("A\xef\xbf\xbd\nB", -1), 5) << answers[0];  // shown replaced
    EXPECT_FALSE(json::parse(answers[1], nullptr, false).is_discarded()) << answers[1];
    EXPECT_EQ(answers[2], "ok");
}

// A store the run cannot write (here one from a newer version) shows the saved progress, says
// once that progress cannot be saved, and no `prefs set` is answered `ok`.
TEST(OutsideInput, AStoreThatCannotBeWrittenIsNeverReportedAsSaved) {
    Scratch s;
    const std::string data = (s.path() / "data").string();
    const std::string settings = OfflineSettings(s).string();
    const std::vector<std::string> args = {"--scene", "main",   "--settings",
                                           settings,  "--data", data};
    // One `ok` answers the write and one answers `quit`. This run creates the store whose value 4
    // the later runs have to show.
    ASSERT_EQ(Main(args, "prefs set Hint 4\nquit\n").out, "ok\nok\n");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((fs::path(data) / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // Only the version number in the file's header is raised. The table and its row for Hint stay
    // as they were, so reading still works.
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const RunResult r = Main(args, "prefs get Hint\nprefs set Hint 9\nprefs get Hint\nlog\nquit\n");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0], "4");
    EXPECT_EQ(lines[1].rfind("error: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "9");  // kept for this run
    // The whole log comes back as one line, so counting inside it covers the run up to here, the
    // refused write included.
    EXPECT_EQ(Count(lines[3], "progress cannot be saved"), 1u) << lines[3];
    // A fresh run reads the file again. Getting 4 and not 9 shows that the refused value lived
    // only in the memory of the run before.
    EXPECT_EQ(Main(args, "prefs get Hint\nquit\n").out, "4\nok\n");
}

TEST(OutsideInput, LogLinesShowAnyBytesSafelyAndCannotBeForged) {
    Scratch s;
    // The data folder's name itself holds bytes that are no UTF-8; it is named in log lines.
    const fs::path data = s.path() / "data\xfe\xff";
    driver::DriverOptions o;
    o.scene = "main";
    o.settings = OfflineSettings(s);
    o.dataFolder = data;
    // The driver is used directly, not through Main, because the test has to write its own entries
    // into the world's log.
    driver::Driver d(o);
    // One entry mixes bytes that are no UTF-8, a line break followed by something that looks like
    // an entry of its own, a carriage return, a terminal escape sequence and DEL.
    d.world().log().Warning("document \xff\xfe inside\n[error] forged line\r\x1b[2J\x7f");
    // The length is given because a plain literal would end at the NUL: four characters before it,
    // the NUL itself and seven after make 12.
    d.world().log().Error(std::string("nul \0 inside", 12));
    const std::string answer = d.Execute("log");
    const json log = json::parse(answer, nullptr, false);
    ASSERT_FALSE(log.is_discarded()) << answer;
    std::vector<std::string> texts;
    for (const auto& line : log["lines"]) {
        const std::string text = line["text"];
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // count as control characters.
        for (const char c : text)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << text;
        texts.push_back(text);
    }
    // Compares whole entries, so text added to or missing from an entry fails the check as well.
    auto logged = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(logged("document \\xff\\xfe inside\\n[error] forged line\\r\\x1b[2J\\u007f"))
        << answer;
    EXPECT_TRUE(logged("nul \\0 inside")) << answer;

    // The driver is still alive here, so the entries must already have reached the file and not
    // wait for the driver's end.
    std::ifstream file(data / "flitter.log", std::ios::binary);
    ASSERT_TRUE(file) << "no log file";
    std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_TRUE(ValidUtf8(text));
    for (const auto& line : Lines(text))
        EXPECT_TRUE(line.rfind("[info] ", 0) == 0 || line.rfind("[warning] ", 0) == 0 ||
                    line.rfind("[error] ", 0) == 0)
            << line;
}

TEST(OutsideInput, FrameStepAndWaitsAreBounded) {
    struct Case {
        const char* dt;
        bool taken;
    };
    // Both ends of the range, 0.0001 and 1, are taken; values beyond them are not. NaN needs its
    // own case because every ordering comparison with it is false, so it can slip past a check
    // written as "too small or too large".
    for (const Case& c :
         {Case{"1e-300", false}, Case{"0.00001", false}, Case{"1.5", false}, Case{"nan", false},
          Case{"inf", false}, Case{"0.0001", true}, Case{"1", true}, Case{"0.05", true}}) {
        // ParseOptions reports through `error`: an empty string means that the value was accepted.
        const auto parsed = driver::ParseOptions({"--dt", c.dt});
        EXPECT_EQ(parsed.error.empty(), c.taken) << c.dt << ": " << parsed.error;
    }
    Scratch s;
    driver::DriverOptions o;
    o.scene = "main";
    o.settings = OfflineSettings(s);
    o.dataFolder = s.path() / "data";
    // At this step a wait of 86400 s would take 864 million frames, while 0.001 s takes about ten.
    o.dt = 1e-4;
    driver::Driver d(o);
    // More frames than one command may run: refused at once instead of running for hours.
    EXPECT_EQ(d.Execute("wait 86400").rfind("error: ", 0), 0u);
    const double before = d.world().time().time;
    EXPECT_EQ(d.Execute("wait 0.001"), "ok");
    // Time moves in whole frames, so the wait may be off by one step of 1e-4; the extra 1e-9
    // allows for rounding in the sums.
    EXPECT_NEAR(d.world().time().time - before, 0.001, 1e-4 + 1e-9);
}

// The bot's patience is game time: a fine frame step does not make it give up on a level.
TEST(OutsideInput, TheBotPlaysAtAFineFrameStep) {
    Scratch s;
    driver::DriverOptions o;
    o.scene = "main";
    o.seed = 7;
    o.settings = OfflineSettings(s);
    o.dataFolder = s.path() / "data";
    // This makes 500 frames for each second of game time, so a patience counted in frames would
    // run out after very little play.
    o.dt = 0.002;
    driver::Driver d(o);
    const json line = json::parse(d.Execute("bot play 1"), nullptr, false);
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["result"], "won") << line;
    EXPECT_EQ(line["misses"], 0) << line;
    EXPECT_EQ(line["next"], "Next_Btn") << line;
}

TEST(OutsideInput, SettingsFilesAreReadCappedRegularAndWhole) {
    Scratch s;
    const fs::path fifo = s.path() / "fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = s.path() / "big.json";
    // Leading spaces are legal JSON, so the content is valid and only the size can be the reason
    // to refuse it: 71680 spaces and two characters against 65536.
    std::ofstream(big) << std::string(70 * 1024, ' ') << "{}";
    const fs::path trailing = s.path() / "trailing.json";
    // The 27 bytes are 18 of valid JSON, a NUL, the seven of "garbage" and the literal's own
    // closing NUL. Reading only up to the first NUL would find a perfectly good document.
    std::ofstream(trailing, std::ios::binary) << std::string("{\"version\": \"2.0\"}\0garbage", 27);
    struct Case {
        fs::path file;
        const char* says;
    };
    for (const Case& c :
         {Case{"/dev/zero", "is not a regular file"}, Case{fifo, "is not a regular file"},
          Case{s.path(), "is not a regular file"}, Case{big, "is larger than 65536 bytes"},
          Case{trailing, "not valid JSON"}}) {
        // A FIFO without a writer would block for ever: a child runs it under an alarm.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // An uncaught SIGALRM kills the child, so a hang reaches the parent as a death by
            // signal instead of stopping the whole test program.
            alarm(20);
            const RunResult r = Main(
                {"--settings", c.file.string(), "--data", (s.path() / "d").string()}, "quit\n");
            // A failed EXPECT in the child would not reach the parent, so the verdict travels as
            // the exit code. `_exit` also skips destructors, so the child's copy of `s` does
            // nothing to the folder the parent still uses.
            _exit(r.status == 2 && r.err.find(c.says) != std::string::npos ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << c.file << (WIFSIGNALED(status) ? ": hung or crashed" : ": wrong answer");
    }
    // Every case named the same data folder, so one look after the loop shows that none of the
    // refused starts made a store.
    EXPECT_FALSE(fs::exists(s.path() / "d" / "prefs.sqlite"));
}

TEST(OutsideInput, OverlongCommandLinesEndTheRunWithAClearError) {
    Scratch s;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(30);
        // The device delivers zero bytes without end and without a newline, so the first "line" is
        // never complete. Only a limit on the length of a line can end this run.
        const RunResult r = Main({"--script", "/dev/zero", "--data", (s.path() / "d").string(),
                                  "--settings", OfflineSettings(s).string()},
                                 "");
        _exit(r.status == 2 && r.err.find("longer than") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a death by signal, the alarm included, from an exit with the wrong answer, and prints
    // the number of either.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
}

// Settings copied to another folder still find the shipped default ad document.
TEST(OutsideInput, CopiedSettingsFindTheShippedAdDocument) {
    Scratch s;
    const fs::path shipped = fs::path(FLITTER_CONFIG_DIR) / "settings.json";
    json copy = json::parse(std::ifstream(shipped));
    // Only the address changes, to keep the run off the network; the other settings are the
    // shipped ones.
    copy["adConfigUrl"] = "http://127.0.0.1:9/ads.json";
    std::ofstream(s.path() / "mine.json") << copy.dump();
    driver::DriverOptions o;
    o.scene = "main";
    o.settings = s.path() / "mine.json";
    o.dataFolder = s.path() / "data";
    driver::Driver d(o);
    // No default ad document was put beside mine.json, so the path can only have come from falling
    // back to the shipped folder.
    EXPECT_EQ(d.app().settings().adDefaultConfig,
              fs::path(FLITTER_CONFIG_DIR) / "ads_default.json");
    EXPECT_TRUE(d.world().log().Contains("using the shipped"));
    EXPECT_FALSE(d.world().log().Contains("Cannot read the built-in ad configuration"));
}

// Keys given twice in the files a run starts from are named in its log, once each.
TEST(OutsideInput, KeysGivenTwiceInSettingsAndProfilesAreWarnedAbout) {
    Scratch s;
    std::ofstream(s.path() / "twice.json")
        << R"({"adConfigUrl": "http://127.0.0.1:9/a.json", "adConfigUrl": "http://127.0.0.1:9/b"})";
    std::ofstream(s.path() / "profile.json") << R"({"networks": {"I": {}, "I": {}}})";
    driver::DriverOptions o;
    o.scene = "main";
    o.settings = s.path() / "twice.json";
    o.sandbox = s.path() / "profile.json";
    o.dataFolder = s.path() / "data";
    driver::Driver d(o);
    // Of two equal keys the later one wins.
    EXPECT_EQ(d.app().settings().adConfigUrl, "http://127.0.0.1:9/b");
    std::vector<std::string> warnings;
    for (const engine::LogLine& line : d.world().log().Lines())
        if (line.level == engine::LogLevel::Warning &&
            line.text.find("more than once") != std::string::npos)
            warnings.push_back(line.text);
    // Two files with one repeated key each give two warnings. The checks below also rely on their
    // order: settings first, then the profile.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("twice.json: key 'adConfigUrl'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("profile.json: member 'networks.I'"), std::string::npos)
        << warnings[1];
}

mode_t Mode(const fs::path& p) {
    struct stat info {};
    // Keeps the permission bits together with setuid, setgid and sticky, so a stray special bit
    // fails the comparison too. A path that cannot be read gives 0, which matches neither 0700 nor
    // 0600.
    return ::stat(p.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(OutsideInput, DataFoldersAndFilesAreTheUsersAlone) {
    Scratch s;
    // Neither "new" nor "data" exists yet, so the run has to create the whole path.
    const fs::path data = s.path() / "new" / "data";
    {
        // 24 s on the home screen schedule the reminder, which writes its file.
        const RunResult r =
            Main({"--settings", OfflineSettings(s).string(), "--data", data.string()},
                 "wait 25\nprefs set Hint 4\nquit\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // Makes sure that the reminder file is among those whose mode is checked below.
        ASSERT_TRUE(fs::exists(data / "notifications.json"));
    }
    EXPECT_EQ(Mode(data), 0700u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        ++files;
        if (entry.is_regular_file()) {
            EXPECT_EQ(Mode(entry.path()), 0600u) << entry.path();
        }
    }
    EXPECT_GE(files, 2) << "the store and the log at least";

    // With no data folder named, the driver makes a temporary one, whose mode is read while the
    // driver is still alive.
    driver::DriverOptions o;
    o.scene = "main";
    o.settings = OfflineSettings(s);
    driver::Driver temporary(o);
    EXPECT_EQ(Mode(temporary.dataFolder()), 0700u);
}

// Whatever lies at the reminder file's path (a link to itself, a FIFO without a writer) or
// if the data folder itself is a link to itself, the run starts, answers and ends normally.
TEST(OutsideInput, TheReminderFileNeitherStopsNorHangsTheStart) {
    // `make` is a plain function pointer, so the lambdas capture nothing and get the path as their
    // argument. `folder` is the name given to --data; in the last case it is the very link that
    // `make` creates.
    struct Case {
        const char* what;
        void (*make)(const fs::path& data);
        const char* folder;
    };
    const Case cases[] = {
        {"a link to itself",
         [](const fs::path& d) {
             fs::create_directories(d);
             // The target is relative and resolved in the link's own folder, so the link leads
             // back to itself and opening it fails.
             fs::create_symlink("notifications.json", d / "notifications.json");
         },
         "data"},
        {"a FIFO",
         [](const fs::path& d) {
             fs::create_directories(d);
             mkfifo((d / "notifications.json").c_str(), 0600);
         },
         "data"},
        {"a data folder that is a link to itself",
         [](const fs::path& d) { fs::create_symlink("loop", d.parent_path() / "loop"); }, "loop"},
    };
    for (const Case& c : cases) {
        Scratch s;
        const fs::path data = s.path() / c.folder;
        c.make(data);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            alarm(30);
            const RunResult r =
                Main({"--settings", OfflineSettings(s).string(), "--data", data.string()},
                     "wait 25\nstate\nlog\nquit\n");
            // The reminder must be pending in the game's state even though its file could not be
            // used.
            const bool scheduled =
                r.out.find(R"("pending":[{"channel":"channel_id")") != std::string::npos;
            const bool told = r.out.find("Notifications file") != std::string::npos;
            // The parent sees only an exit code, so the details are printed here; its "see above"
            // refers to this line.
            if (r.status != 0 || !scheduled || !told)
                std::fprintf(stderr, "%s: status %d, err %s\n", c.what, r.status, r.err.c_str());
            _exit(r.status == 0 && scheduled && told ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << c.what << (WIFSIGNALED(status) ? ": hung or crashed" : ": see above");
    }
}

#ifdef FLITTER_RUN_PROGRAM
// The program with a temporary data folder, killed by each stopping signal while it waits
// for input: the folder goes.
TEST(OutsideInput, StoppingSignalsRemoveTheTemporaryFolder) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Scratch tmp;
        // Lies outside "t", so that whatever appears in "t" was made by the program.
        const fs::path settings = OfflineSettings(tmp);
        fs::create_directories(tmp.path() / "t");
        // The parent holds the writing end open until the child is gone, so the program sees no
        // end of input and keeps waiting.
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            setenv("TMPDIR", (tmp.path() / "t").c_str(), 1);
            execl(FLITTER_RUN_PROGRAM, FLITTER_RUN_PROGRAM, "--scene", "main", "--settings",
                  settings.c_str(), static_cast<char*>(nullptr));
            // Reached only when the program could not be started.
            _exit(127);
        }
        close(input[0]);
        // Wait until the run has made its folder and its store.
        bool started = false;
        // At most 400 rounds of 25 ms, about ten seconds.
        for (int i = 0; i < 400 && !started; ++i) {
            for (const auto& entry : fs::directory_iterator(tmp.path() / "t"))
                started = fs::exists(entry.path() / "prefs.sqlite");
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Not an ASSERT: the child must still be killed and reaped when it did not get ready in
        // time.
        EXPECT_TRUE(started);
        ASSERT_EQ(kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(input[1]);
        // The run must die of the signal itself; a handler that cleaned up and then exited
        // normally would hide from the caller why it stopped.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(fs::is_empty(tmp.path() / "t"));
    }
}
#endif

}  // namespace
