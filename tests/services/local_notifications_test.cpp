// The sandbox's reminder file: read like any outside input (regular, capped, values in range),
// shared safely by instances on one data folder, and shown in one pass when due.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/Files.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "services/LocalNotifications.h"
#include "support/TempFolder.h"

using namespace services;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

struct Folder : testsupport::TempFolder {
    Folder() : TempFolder("reminders") {}
    fs::path file() const { return path() / "notifications.json"; }
};

constexpr auto kNow = WallClock::time_point(std::chrono::hours(500000));  // in 2027

// The sandbox on one file, in a world of its own, with the device clock at kNow.
struct Reminders {
    explicit Reminders(const fs::path& file) {
        notifications = std::make_unique<SandboxLocalNotifications>(file, clock, world.log(),
                                                                    world.scheduler());
    }
    std::vector<std::string> Lines(engine::LogLevel level) {
        std::vector<std::string> out;
        for (const engine::LogLine& line : world.log().Lines())
            if (line.level == level) out.push_back(line.text);
        return out;
    }
    std::vector<std::string> Problems() {
        std::vector<std::string> out = Lines(engine::LogLevel::Error);
        for (std::string& w : Lines(engine::LogLevel::Warning)) out.push_back(std::move(w));
        return out;
    }
    engine::HeadlessBackend backend{0.1};
    engine::World world{backend, engine::WorldConfig::Quiet()};
    std::shared_ptr<SettableWallClock> clock = std::make_shared<SettableWallClock>(kNow);
    std::unique_ptr<SandboxLocalNotifications> notifications;
};

LocalNotification Reminder(WallClock::time_point fireTime, std::string title = "Come back") {
    return {std::move(title), "Play Game", "small", "large", fireTime};
}

std::int64_t SecondsOf(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::string EntryText(const std::string& id, const std::string& fireTime) {
    return R"({"id": )" + id +
           R"(, "channel": "channel_id", "title": "t", "text": "x", "smallIcon": "small",)"
           R"( "largeIcon": "large", "fireTime": )" +
           fireTime + "}";
}

std::string FileText(const std::vector<std::string>& pending, const std::string& lastId = "0") {
    std::string list;
    for (const std::string& e : pending) list += (list.empty() ? "" : ", ") + e;
    return R"({"channels": [], "pending": [)" + list + R"(], "displayed": [], "lastId": )" +
           lastId + "}";
}

NotificationBook BookIn(const fs::path& file) {
    const engine::SmallFile read = engine::ReadSmallRegularFile(file, 1 << 24);
    EXPECT_TRUE(read.ok()) << file << " " << read.error;
    NotificationBookRead taken = ReadNotificationBook(read.text);
    EXPECT_TRUE(taken.ok()) << taken.error;
    EXPECT_THAT(taken.warnings, ::testing::IsEmpty());
    return taken.book;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs `body` in a child process under an alarm, so a call that blocks fails the test instead
// of hanging it; the body returns what went wrong, or "".
void InChild(const std::string& what, const std::function<std::string()>& body) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(20);
        std::string failure;
        try {
            failure = body();
        } catch (const std::exception& e) {
            failure = std::string("threw ") + e.what();
        }
        if (!failure.empty()) std::fprintf(stderr, "%s: %s\n", what.c_str(), failure.c_str());
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << what << (WIFSIGNALED(status) ? ": hung or crashed" : ": see above");
}

// Whatever lies at the file's path, the start goes on: anything but a small regular file is
// named in an error line and the reminders start afresh; where the file can then be written,
// the next reminder replaces what lay there.
TEST(LocalNotifications, AnythingButASmallRegularFileIsLoggedAndStartedAfresh) {
    struct Case {
        const char* what;
        std::function<fs::path(const Folder&)> make;  // the file's path
        const char* says;
        bool savedAfterwards;
    };
    const Case cases[] = {
        {"a link to itself",
         [](const Folder& f) {
             fs::create_symlink("notifications.json", f.file());
             return f.file();
         },
         "Too many levels of symbolic links", true},
        {"a FIFO",
         [](const Folder& f) {
             mkfifo(f.file().c_str(), 0600);
             return f.file();
         },
         "is not a regular file", true},
        {"a device",
         [](const Folder& f) {
             fs::create_symlink("/dev/zero", f.file());
             return f.file();
         },
         "is not a regular file", true},
        {"a file past the cap",
         [](const Folder& f) {
             std::ofstream(f.file()) << std::string(2 << 20, ' ') << "{}";
             return f.file();
         },
         "is larger than 1048576 bytes", true},
        {"a folder",
         [](const Folder& f) {
             fs::create_directory(f.file());
             return f.file();
         },
         "is not a regular file", false},
        {"in a data folder that is a link to itself",
         [](const Folder& f) {
             fs::create_symlink("loop", f.path() / "loop");
             return f.path() / "loop" / "notifications.json";
         },
         "Too many levels of symbolic links", false},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&]() -> std::string {
            Folder folder;
            const fs::path file = c.make(folder);
            Reminders r(file);
            const auto errors = r.Lines(engine::LogLevel::Error);
            if (errors.size() != 1 || errors[0].find(c.says) == std::string::npos ||
                errors[0].find("starting with none") == std::string::npos)
                return "start logged " + ::testing::PrintToString(errors);
            if (!r.notifications->pending().empty()) return "something pending";
            r.notifications->SendNotification(Reminder(kNow + std::chrono::hours(1)), "channel_id");
            if (r.notifications->pending().size() != 1) return "the reminder was not kept";
            const auto afterwards = r.Lines(engine::LogLevel::Error);
            const bool saveFailed =
                afterwards.size() == 2 &&
                afterwards[1].find("kept for this run only") != std::string::npos;
            if (c.savedAfterwards == saveFailed)
                return "after the reminder, logged " + ::testing::PrintToString(afterwards);
            if (c.savedAfterwards && (!fs::is_regular_file(fs::symlink_status(file)) ||
                                      BookIn(file).pending.size() != 1))
                return "the file was not replaced by the new one";
            return "";
        });
    }
}

// Sixteen instances start, schedule and clear on one data folder at once, as apps on one
// device do: every reminder any of them scheduled is in the file, under its own id, no reader
// ever met a torn file, and no temporary file is left.
TEST(LocalNotifications, InstancesSharingAFolderLoseNoReminder) {
    Folder folder;
    constexpr int kInstances = 16, kRounds = 5;
    std::vector<pid_t> children;
    for (int i = 0; i < kInstances; ++i) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            alarm(60);
            bool clean = true;
            for (int round = 0; round < kRounds; ++round) {
                Reminders r(folder.file());
                r.notifications->CancelAllDisplayedNotifications();
                r.notifications->RegisterNotificationChannel(
                    {"channel_id", "Default Channel", "Reminder Notification", 4});
                r.notifications->SendNotification(
                    Reminder(kNow + std::chrono::hours(1),
                             "from " + std::to_string(i) + "." + std::to_string(round)),
                    "channel_id");
                for (const std::string& problem : r.Problems()) {
                    std::fprintf(stderr, "instance %d: %s\n", i, problem.c_str());
                    clean = false;
                }
            }
            _exit(clean ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an instance: see above";
    }
    const NotificationBook book = BookIn(folder.file());
    std::set<std::string> titles;
    std::set<int> ids;
    for (const auto& e : book.pending) {
        titles.insert(e.notification.title);
        ids.insert(e.id);
    }
    EXPECT_EQ(titles.size(), std::size_t{kInstances * kRounds});
    EXPECT_EQ(ids.size(), std::size_t{kInstances * kRounds});
    EXPECT_EQ(book.lastId, kInstances * kRounds);
    EXPECT_EQ(book.channels.size(), 1u);
    EXPECT_EQ(FilesIn(folder.path()),
              (std::set<std::string>{"notifications.json", "notifications.lock"}));
}

// A write that fails half-way (here: past the process's file size limit) leaves the file as it
// was and no temporary file; the reminder stays for this run and one error line says so.
TEST(LocalNotifications, AFailedWriteLeavesTheFileAsItWasAndNoTemporaryFile) {
    Folder folder;
    {
        Reminders r(folder.file());
        r.notifications->SendNotification(Reminder(kNow + std::chrono::hours(1)), "channel_id");
    }
    const std::string before = engine::ReadSmallRegularFile(folder.file(), 1 << 20).text;
    InChild("a write past the file size limit", [&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size() + 16, before.size() + 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        Reminders r(folder.file());
        r.notifications->SendNotification(
            Reminder(kNow + std::chrono::hours(2), std::string(200, 'x')), "channel_id");
        r.notifications->SendNotification(Reminder(kNow + std::chrono::hours(3)), "channel_id");
        const auto errors = r.Lines(engine::LogLevel::Error);
        if (errors.size() != 1 || errors[0].find("kept for this run only") == std::string::npos)
            return "logged " + ::testing::PrintToString(errors);
        if (r.notifications->pending().size() != 3) return "reminders were not kept in memory";
        return "";
    });
    EXPECT_EQ(engine::ReadSmallRegularFile(folder.file(), 1 << 20).text, before);
    EXPECT_EQ(FilesIn(folder.path()),
              (std::set<std::string>{"notifications.json", "notifications.lock"}));

    // A writer killed before its rename leaves its temporary file: the next change removes it
    // (and only such files).
    std::ofstream(folder.path() / "notifications.json.tmp-Ab12Cd") << "{\"pend";
    std::ofstream(folder.path() / "notifications.json.backup") << "mine";
    Reminders r(folder.file());
    r.notifications->SendNotification(Reminder(kNow + std::chrono::hours(4)), "channel_id");
    EXPECT_EQ(FilesIn(folder.path()),
              (std::set<std::string>{"notifications.json", "notifications.lock",
                                     "notifications.json.backup"}));
}

// Due reminders move to the tray in one pass, in their order, and one wake-up waits for the
// earliest of the rest, however many there are; a file past the pending limit keeps its first.
TEST(LocalNotifications, DueRemindersAreShownInOnePassWithOneWakeUp) {
    Folder folder;
    const std::int64_t now = SecondsOf(kNow);
    std::vector<std::string> entries;
    for (int i = 1; i <= 500; ++i)
        entries.push_back(
            EntryText(std::to_string(i), std::to_string(i % 2 ? now - 10 : now + 60 + i)));
    std::ofstream(folder.file()) << FileText(entries, "500");
    {
        Reminders r(folder.file());
        ASSERT_EQ(r.notifications->displayed().size(), 250u);
        ASSERT_EQ(r.notifications->pending().size(), 250u);
        EXPECT_EQ(r.notifications->displayed().front().id, 1);
        EXPECT_EQ(r.notifications->displayed().back().id, 499);
        EXPECT_EQ(r.notifications->pending().front().id, 2);
        EXPECT_EQ(r.world.scheduler().Pending(), 1u);
        EXPECT_EQ(r.Lines(engine::LogLevel::Info).size(), 250u);

        r.clock->Advance(std::chrono::seconds(63));
        r.world.RunFor(63);
        EXPECT_EQ(r.notifications->pending().size(), 249u);  // the one due at +62 is shown
        r.clock->Advance(std::chrono::seconds(600));
        r.world.RunFor(600);
        EXPECT_TRUE(r.notifications->pending().empty());
        EXPECT_EQ(r.notifications->displayed().size(), 500u);
        EXPECT_EQ(r.world.scheduler().Pending(), 0u);
    }
    entries.clear();
    for (int i = 1; i <= 5000; ++i) entries.push_back(EntryText(std::to_string(i), "100"));
    std::ofstream(folder.file()) << FileText(entries, "5000");
    Reminders r(folder.file());
    EXPECT_THAT(r.Lines(engine::LogLevel::Warning),
                ::testing::ElementsAre(HasSubstr("4500 pending past the limit of 500 dropped")));
    ASSERT_EQ(r.notifications->displayed().size(), 500u);
    EXPECT_EQ(r.notifications->displayed().back().id, 500);
}

// The wall clock jumps ahead (set by hand, a machine back from sleep) while the loop's own time
// runs on: a reminder it made due shows within a minute, while the app is paused too.
TEST(LocalNotifications, AWallClockJumpShowsWhatFellDueWithinAMinute) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        Folder folder;
        Reminders r(folder.file());
        r.notifications->SendNotification(Reminder(kNow + std::chrono::hours(1)), "channel_id");
        r.world.RunFor(5);
        const int source = 0;
        if (paused) r.world.PauseApp(&source);
        r.clock->Advance(std::chrono::hours(2));
        r.world.RunFrames(10);
        EXPECT_EQ(r.notifications->pending().size(), 1u) << "looked at before a minute passed";
        for (int i = 0; i < 610 && !r.notifications->pending().empty(); ++i) r.world.RunFrames(1);
        EXPECT_TRUE(r.notifications->pending().empty());
        EXPECT_EQ(r.notifications->displayed().size(), 1u);
        if (paused) r.world.ResumeApp(&source);
    }
}

// Numbers from the file never reach a conversion that would overflow: a fire time past 2262,
// negative or not whole, an id out of range or repeated drop their entry, each named by the
// reader and counted in one line of the log that names the first; after the largest id the
// next is the lowest free one.
TEST(LocalNotifications, OutsideNumbersAreRefusedOrKeptInRangeNamedInTheLog) {
    Folder folder;
    const std::string later = std::to_string(SecondsOf(kNow) + 3600);
    const std::string text =
        FileText({EntryText("1", "1000000000000000000"), EntryText("2", "18446744073709551615"),
                  EntryText("3", "-5"), EntryText("4", "1.5e9"), EntryText("0", later),
                  EntryText("2147483648", later), EntryText("2147483647", later),
                  EntryText("5", later), EntryText("5", later)},
                 "2147483647");
    EXPECT_THAT(
        ReadNotificationBook(text).warnings,
        ::testing::ElementsAre(
            HasSubstr("pending[0] 'fireTime' should be a whole number from 0 to 9223372036"),
            HasSubstr("pending[1] 'fireTime'"), HasSubstr("pending[2] 'fireTime'"),
            HasSubstr("pending[3] 'fireTime'"), HasSubstr("pending[4] 'id'"),
            HasSubstr("pending[5] 'id'"), HasSubstr("pending[8] repeats the id")));
    std::ofstream(folder.file()) << text;
    Reminders r(folder.file());
    std::vector<int> ids;
    for (const auto& e : r.notifications->pending()) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{2147483647, 5}));
    EXPECT_THAT(r.Lines(engine::LogLevel::Warning),
                ::testing::ElementsAre(HasSubstr(
                    ": 7 problems, the first: pending[0] 'fireTime' should be a whole number")));
    r.world.log().Take();

    EXPECT_EQ(r.notifications->SendNotification(Reminder(kNow), "channel_id"), 1);
    EXPECT_THAT(r.world.log().Lines().at(0).text, HasSubstr("ids reached 2147483647"));
    EXPECT_EQ(r.notifications->SendNotification(Reminder(kNow), "channel_id"), 2);
    // A fire time the file cannot hold is kept at the end of its range.
    r.notifications->SendNotification(Reminder(WallClock::time_point::min()), "channel_id");
    EXPECT_EQ(SecondsOf(r.notifications->pending().back().notification.fireTime), 0);
    EXPECT_THAT(r.world.log().Lines().back().text, HasSubstr("out of range"));
    EXPECT_EQ(BookIn(folder.file()).pending.size(), 5u);

    // Thousands of bad entries, under the size cap, are still one line.
    std::vector<std::string> bad;
    for (int i = 0; i < 5000; ++i) bad.push_back(EntryText("0", later));
    std::ofstream(folder.file()) << FileText(bad);
    Reminders flooded(folder.file());
    EXPECT_TRUE(flooded.notifications->pending().empty());
    EXPECT_THAT(flooded.Lines(engine::LogLevel::Warning),
                ::testing::ElementsAre(HasSubstr(": 5000 problems, the first: pending[0] 'id'")));
}

// The clock's arithmetic near the ends of its range: kept at the end, never wrapped round.
// Values nested far deeper than any stack could follow, in a file under the size cap: each
// drops its entry (or its lastId) with a short line naming it, and the rest is read.
TEST(LocalNotifications, DeeplyNestedValuesAreDroppedWithAShortLine) {
    const auto nested = [](const char* open, const char* close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const std::string later = std::to_string(SecondsOf(kNow) + 3600);
    Folder folder;
    std::ofstream(folder.file()) << FileText(
        {EntryText(nested("[", "]", 50000), later), EntryText("2", nested(R"({"a":)", "}", 50000)),
         EntryText("3", later)},
        nested("[", "]", 50000));
    ASSERT_LT(fs::file_size(folder.file()), NotificationBook::kMaxFileBytes);
    Reminders r(folder.file());
    ASSERT_EQ(r.notifications->pending().size(), 1u);
    EXPECT_EQ(r.notifications->pending()[0].id, 3);
    const std::vector<std::string> warnings =
        ReadNotificationBook(engine::ReadSmallRegularFile(folder.file(), 1 << 24).text).warnings;
    EXPECT_THAT(warnings,
                ::testing::ElementsAre(HasSubstr("pending[0] 'id'"),
                                       HasSubstr("pending[1] 'fireTime'"), HasSubstr("'lastId'")));
    EXPECT_THAT(warnings[0], HasSubstr("got array [[[[[[[[[["));
    EXPECT_THAT(warnings[1], HasSubstr(R"(got object {"a":{"a":)"));
    for (const std::string& line : warnings) EXPECT_LT(line.size(), 300u) << line;
    const std::vector<std::string> logged = r.Lines(engine::LogLevel::Warning);
    EXPECT_THAT(logged,
                ::testing::ElementsAre(HasSubstr("3 problems, the first: pending[0] 'id'")));
    for (const std::string& line : logged) EXPECT_LT(line.size(), 400u) << line;
    EXPECT_THAT(r.Lines(engine::LogLevel::Error), ::testing::IsEmpty());
}

TEST(LocalNotifications, DeviceClockArithmeticStaysInRange) {
    using std::chrono::hours;
    const auto max = WallClock::time_point::max();
    const auto min = WallClock::time_point::min();
    EXPECT_EQ(SaturatingAdd(max - hours(0) - std::chrono::minutes(30), hours(1)), max);
    EXPECT_EQ(SaturatingAdd(min + std::chrono::seconds(1), -hours(1)), min);
    EXPECT_EQ(SaturatingAdd(kNow, std::chrono::duration<double>(1e30)), max);
    EXPECT_EQ(SaturatingAdd(kNow, hours(1)), kNow + hours(1));
    // A real-time clock past 2262 (its seconds times 10^9 would not fit) reads as the end.
    EXPECT_EQ(FromTimespec(9'300'000'000, 0), max);
    EXPECT_EQ(FromTimespec(INT64_MAX, 999'999'999), max);
    EXPECT_EQ(FromTimespec(-9'300'000'000, 0), min);
    EXPECT_EQ(FromTimespec(1, 500'000'000), WallClock::time_point(std::chrono::milliseconds(1500)));

    engine::Clock game;
    GameTimeWallClock clock(game, max - std::chrono::seconds(5));
    game.time += 10;
    EXPECT_EQ(clock.Now(), max);
}

}  // namespace
