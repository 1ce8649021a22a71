#include "engine/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override { log_.SetEcho(false); }

    // Counts the error lines now held in log_. Tests that loop over cases call Take() first, so
    // that an earlier case's errors are not counted again.
    int Errors() const {
        int n = 0;
        for (const auto& line : log_.Lines()) n += line.level == LogLevel::Error;
        return n;
    }
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> out;
        // This iterator throws if the parent folder does not exist, so a store or the test must
        // have created it first.
        for (const auto& entry : fs::directory_iterator(file_.parent_path()))
            if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0)
                out.push_back(entry.path());
        return out;
    }

    // Run as root, some tests hand the folder to an ordinary user, who must reach it: the
    // system's folder is open to all, a build's folder may sit under a private home.
    const testsupport::TempFolder folder_{
        "prefs", geteuid() == 0 ? fs::path(P_tmpdir) : fs::temp_directory_path()};
    const fs::path& dir_ = folder_.path();
    fs::path file_ = dir_ / "sub" / "prefs.db";
    Log log_;
};

// Reads in binary mode so that two results can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PrefsTest, ValuesSurviveReopenAndAbsentKeysReadZero) {
    {
        PreferenceStore store(file_, log_);
        EXPECT_TRUE(store.Persistent());
        EXPECT_EQ(store.GetInt("Hint"), 0);
        EXPECT_FALSE(store.HasKey("Hint"));
        store.SetInt("Hint", 3);
        store.SetInt("hint", -7);  // keys are case-sensitive
        store.SetInt("Current_Level", 1);
        store.SetInt("Current_Level", 41);  // overwrite
        store.SetInt("Max", INT_MAX);
        store.SetInt("Min", INT_MIN);
        store.SetInt("Zero", 0);
        store.SetInt("Gone", 5);
        store.DeleteKey("Gone");
        store.DeleteKey("NeverThere");
        // No Save(): every write must already be durable.
    }
    PreferenceStore store(file_, log_);
    EXPECT_EQ(store.GetInt("Hint"), 3);
    EXPECT_EQ(store.GetInt("hint"), -7);
    EXPECT_EQ(store.GetInt("HINT"), 0);
    EXPECT_EQ(store.GetInt("Current_Level"), 41);
    EXPECT_EQ(store.GetInt("Max"), INT_MAX);
    EXPECT_EQ(store.GetInt("Min"), INT_MIN);
    EXPECT_TRUE(store.HasKey("Zero"));  // present with value 0 is not absent
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetInt("Gone"), 0);
    // All() is expected in byte order of the keys, where capitals sort before small letters, so
    // "Zero" comes before "hint".
    const std::vector<std::pair<std::string, int>> expected = {
        {"Current_Level", 41}, {"Hint", 3}, {"Max", INT_MAX},
        {"Min", INT_MIN},      {"Zero", 0}, {"hint", -7}};
    EXPECT_EQ(store.All(), expected);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsTest, SaveKeepsEverythingAndFoldsTheJournal) {
    PreferenceStore store(file_, log_);
    for (int i = 0; i < 50; ++i) store.SetInt("k" + std::to_string(i), i);
    store.Save();
    store.SetInt("after", 1);
    // Another connection sees both the checkpointed and the later write.
    PreferenceStore other(file_, log_);
    EXPECT_EQ(other.GetInt("k49"), 49);
    EXPECT_EQ(other.GetInt("after"), 1);
    // Fifty keys k0 to k49 and "after" make 51.
    EXPECT_EQ(other.All().size(), 51u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsTest, InMemoryStoreWorksAndTouchesNoFile) {
    for (const char* name : {"", ":memory:"}) {
        PreferenceStore store(name, log_);
        EXPECT_FALSE(store.Persistent());
        EXPECT_EQ(store.File(), fs::path(name));
        store.SetInt("P", 1);
        EXPECT_EQ(store.GetInt("P"), 1);
        EXPECT_TRUE(store.HasKey("P"));
        store.Save();
    }
    // A store that took the name as an ordinary path would have left a file called ":memory:" in
    // the working directory.
    EXPECT_FALSE(fs::exists(":memory:"));
    EXPECT_EQ(Errors(), 0);
}

// Each case puts something unusable at the store's path. The store must move it aside unchanged,
// report one error and carry on with an empty store that does save.
TEST_F(PrefsTest, UnusableStoreIsMovedAsideAndAFreshOneStarts) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary) << std::string(3000, '\x5a') << "not a database";
         }},
        {"damaged pages",
         [](const fs::path& file) {
             {
                 // A log of its own keeps this preparation out of log_, whose errors are counted
                 // later. The store must also be closed before its file is overwritten below.
                 Log quiet;
                 quiet.SetEcho(false);
                 PreferenceStore store(file, quiet);
                 for (int i = 0; i < 300; ++i) store.SetInt("key" + std::to_string(i), i);
             }
             // Keep the header, overwrite everything after the first page.
             std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
             // With SQLite's usual page size of 4096 bytes, the first page holds the file header
             // and the schema. Leaving it whole means the file still looks like a database, and
             // the damage lies in the pages behind it.
             io.seekp(4096);
             // Writes exactly as many bytes as the file has left, so its length does not change.
             // The file must be longer than 4096 bytes, or the unsigned subtraction would wrap
             // round.
             io << std::string(static_cast<std::size_t>(fs::file_size(file)) - 4096, '\xab');
         }},
        {"a different database",
         [](const fs::path& file) {
             // Makes a sound SQLite file that has no prefs table, so the store has to look at the
             // contents and not just at whether the file opens.
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"a folder in the way",
         [](const fs::path& file) { fs::create_directories(file / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        c.make(file_);
        const bool wasFile = fs::is_regular_file(file_);
        // Taken before the store opens the file, to compare with the moved copy afterwards. A
        // folder has no bytes to compare and is checked by its move alone.
        const std::string before = wasFile ? ReadAll(file_) : "";
        // Empties the log, so the single error expected below belongs to this case.
        log_.Take();
        {
            PreferenceStore store(file_, log_);
            EXPECT_TRUE(store.Persistent());
            EXPECT_EQ(Errors(), 1);
            EXPECT_TRUE(log_.Contains("moved it to"))
                << (log_.Lines().empty() ? "" : log_.Lines()[0].text);
            // The damaged store held 1 under this key, so reading 0 shows that nothing was carried
            // over from it.
            EXPECT_EQ(store.GetInt("key1"), 0);
            EXPECT_TRUE(store.All().empty());
            store.SetInt("Hint", 3);
        }
        const std::vector<fs::path> moved = MovedAside();
        ASSERT_EQ(moved.size(), 1u);
        if (wasFile) {
            EXPECT_TRUE(ReadAll(moved[0]) == before)
                << "the old file was changed";  // kept for a look later
        }
        log_.Take();
        // Opening the replacement again without an error shows that it is a valid store on disk
        // and that the write to it lasted.
        PreferenceStore reopened(file_, log_);
        EXPECT_EQ(reopened.GetInt("Hint"), 3);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(PrefsTest, UnreachablePlaceFallsBackToMemory) {
    // /dev/null is a device and not a folder, so no path below it can be created, not even by
    // root.
    PreferenceStore store("/dev/null/nowhere/prefs.db", log_);
    EXPECT_FALSE(store.Persistent());
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(log_.Contains("in memory"));
    store.SetInt("Music", 1);
    EXPECT_EQ(store.GetInt("Music"), 1);
}

TEST_F(PrefsTest, TwoHandlesInterleavedKeepEveryWriteAndStayIntact) {
    PreferenceStore a(file_, log_);
    PreferenceStore b(file_, log_);
    for (int i = 0; i < 100; ++i) {
        // A true result means the write was saved, so neither handle may lose a write because the
        // other one is open on the same file.
        EXPECT_TRUE(a.SetInt("counter", i));
        EXPECT_TRUE(b.SetInt("b" + std::to_string(i), i));
        EXPECT_EQ(b.GetInt("b" + std::to_string(i)), i);
        // Saves at i = 0, 25, 50 and 75, while b still has the file open and goes on writing.
        if (i % 25 == 0) a.Save();
    }
    PreferenceStore c(file_, log_);
    EXPECT_EQ(c.GetInt("counter"), 99);
    // One "counter" and the hundred keys b0 to b99 make 101. Both earlier handles are still open
    // when c reads them.
    EXPECT_EQ(c.All().size(), 101u);
    EXPECT_EQ(Errors(), 0);
}

// Reads are served from memory: a change made to the file behind an open store is not seen
// until the store is opened again, and a read never waits on the file's lock.
TEST_F(PrefsTest, ReadsAfterOpenComeFromMemory) {
    PreferenceStore store(file_, log_);
    ASSERT_TRUE(store.SetInt("Hint", 3));
    ASSERT_TRUE(store.SetInt("Reset", 2));

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
    // Closes the connection even when a failed ASSERT leaves the test early.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
    // The UPDATE and the INSERT run before BEGIN, so each commits by itself. The DELETE stays
    // inside the open transaction.
    ASSERT_EQ(sqlite3_exec(other.get(),
                           "UPDATE prefs SET value = 99 WHERE key = 'Hint';"
                           "INSERT INTO prefs VALUES('Sneaked', 1);"
                           "BEGIN EXCLUSIVE; DELETE FROM prefs;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The other connection now holds the write lock over an emptied table.
    EXPECT_EQ(store.GetInt("Hint"), 3);
    EXPECT_EQ(store.GetInt("Reset"), 2);
    EXPECT_TRUE(store.HasKey("Reset"));
    EXPECT_FALSE(store.HasKey("Sneaked"));
    const std::vector<std::pair<std::string, int>> expected = {{"Hint", 3}, {"Reset", 2}};
    EXPECT_EQ(store.All(), expected);
    // Undoes just the DELETE. The two committed changes remain, which is why the reopened store
    // reads 99 for "Hint" and finds "Sneaked".
    ASSERT_EQ(sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    // The raw connection is closed before the store is opened again, so it can hold no lock on the
    // file.
    other.reset();

    PreferenceStore reopened(file_, log_);
    EXPECT_EQ(reopened.GetInt("Hint"), 99);
    EXPECT_EQ(reopened.GetInt("Sneaked"), 1);
    EXPECT_EQ(Errors(), 0);
}

// A batch's writes reach the file together when the outermost batch ends, and a Save asked for
// inside waits for that end: another reader of the file sees none of them before, all after.
TEST_F(PrefsTest, ABatchsWritesReachTheFileTogetherWhenTheOutermostBatchEnds) {
    PreferenceStore store(file_, log_);
    ASSERT_TRUE(store.SetInt("Before", 1));
    // Counts the rows through a new read-only connection on each call. Such a connection sees
    // committed data alone, so writes still waiting in a batch do not show up in the count.
    auto rowsOnFile = [this] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(raw, sqlite3_close);
        // Stays -1 if the query fails, which cannot be mistaken for an empty table.
        int rows = -1;
        sqlite3_exec(
            reader.get(), "SELECT count(*) FROM prefs",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                // Any other value would make sqlite3_exec stop and report an abort.
                return 0;
            },
            &rows, nullptr);
        return rows;
    };
    {
        PreferenceStore::Batch outer(store);
        EXPECT_TRUE(store.SetInt("Hint", 3));
        {
            PreferenceStore::Batch inner(store);
            EXPECT_TRUE(store.SetInt("Reset", 3));
            EXPECT_TRUE(store.DeleteKey("Before"));
        }
        // Asked for while the outer batch is open, so it must not commit the pending writes; the
        // count below is still 1.
        store.Save();
        EXPECT_TRUE(store.SetInt("Music", 1));
        EXPECT_EQ(store.GetInt("Reset"), 3);  // the store's own reads see them at once
        // The one row is "Before". Its deletion and the writes of "Hint", "Reset" and "Music" are
        // all still pending.
        EXPECT_EQ(rowsOnFile(), 1) << "the inner batch's end commits nothing";
    }
    // "Before" is gone and "Hint", "Reset" and "Music" have arrived, which makes three rows.
    EXPECT_EQ(rowsOnFile(), 3);
    // Each write is its own transaction again.
    EXPECT_TRUE(store.SetInt("Sound", 0));
    EXPECT_EQ(rowsOnFile(), 4);
    PreferenceStore reopened(file_, log_);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Hint", 3}, {"Music", 1}, {"Reset", 3}, {"Sound", 0}};
    EXPECT_EQ(reopened.All(), expected);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsTest, TwoProcessesWritingAtOnceNeverCorruptTheStore) {
    constexpr int kWrites = 150;
    { PreferenceStore create(file_, log_); }  // both then open an existing store
    // No store is open at this point. An SQLite connection must not be carried across a fork, so
    // each process opens its own afterwards.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child has its own copy of memory, so lines added to log_ there would never reach the
        // parent. Its errors are counted in the child and returned through the exit code.
        Log childLog;
        childLog.SetEcho(false);
        int failures = 0;
        {
            PreferenceStore store(file_, childLog);
            for (int i = 0; i < kWrites; ++i) {
                store.SetInt("child" + std::to_string(i), i);
                store.SetInt("shared", i);
                failures += store.GetInt("child" + std::to_string(i)) != i;
                if (i % 40 == 0) store.Save();
            }
        }
        // Read after the store's scope has ended, so that errors logged while closing are counted
        // too.
        for (const auto& line : childLog.Lines()) failures += line.level == LogLevel::Error;
        // _exit ends the child at once. Returning would run the fixture's TearDown in the child
        // and delete the folder while the parent is still writing in it.
        _exit(failures == 0 ? 0 : 1);
    }
    {
        PreferenceStore store(file_, log_);
        for (int i = 0; i < kWrites; ++i) {
            store.SetInt("parent" + std::to_string(i), -i);
            store.SetInt("shared", -i);
            if (i % 40 == 0) store.Save();
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw a failed write or a wrong read";

    PreferenceStore after(file_, log_);  // runs the integrity check again
    EXPECT_EQ(Errors(), 0);
    EXPECT_TRUE(MovedAside().empty());
    // 150 child keys, 150 parent keys and the one "shared" key make 301.
    EXPECT_EQ(after.All().size(), 2u * kWrites + 1);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(after.GetInt("child" + std::to_string(i)), i);
        EXPECT_EQ(after.GetInt("parent" + std::to_string(i)), -i);
    }
    // Either process may write last, but each one's last value is fixed: 149 from the child or
    // -149 from the parent. Anything else means a late write was lost.
    const int shared = after.GetInt("shared");
    EXPECT_TRUE(shared == kWrites - 1 || shared == -(kWrites - 1)) << shared;
}

// Runs `body` in a child process, for what cannot be undone in this one. `body` returns what
// went wrong, "" when nothing did.
std::string InChild(const std::function<std::string()>& body) {
    int report[2];
    if (pipe(report) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == -1) return "fork failed";
    if (child == 0) {
        close(report[0]);
        const std::string problems = body();
        (void)!write(report[1], problems.data(), problems.size());
        _exit(0);
    }
    close(report[1]);
    std::string problems;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) problems.append(buffer, n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) problems += "child crashed";
    return problems;
}

// As InChild, as an ordinary user when the tests run as root (who may write anything,
// read-only or not).
std::string InChildAsOrdinaryUser(const fs::path& folder,
                                  const std::function<std::string()>& body) {
    return InChild([&]() -> std::string {
        if (geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
                if (chown(entry.path().c_str(), kNobody, kNobody) != 0) return "chown failed";
            if (chown(folder.c_str(), kNobody, kNobody) != 0 || setgid(kNobody) != 0 ||
                setuid(kNobody) != 0)
                return "cannot become an ordinary user";
        }
        return body();
    });
}

// A disk without room (here the file size limit, which fails SQLite's writes as a full disk
// does) is no reason to move the store aside: what it holds is shown, every write says it was
// not saved, and once there is room the next try saves them all, in the same file.
TEST_F(PrefsTest, AStoreWithoutRoomIsKeptAndSavedOnceThereIsRoom) {
    struct Case {
        const char* name;
        bool saved;    // a store with Current_Level 7 was there before
        rlim_t limit;  // bytes any one file may reach
    };
    const Case cases[] = {
        {"a first start, no room at all", false, 0},
        {"a first start, room for the file but not its journal's index", false, 16384},
        {"a saved store, no room for its journal's index", true, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        if (c.saved) {
            PreferenceStore store(file_, log_);
            ASSERT_TRUE(store.SetInt("Current_Level", 7));
        }
        const std::string problems = InChild([&] {
            std::ostringstream p;
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            const rlim_t room = limit.rlim_cur;
            limit.rlim_cur = c.limit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
            Log log;
            log.SetEcho(false);
            PreferenceStore store(file_, log);
            if (store.GetInt("Current_Level") != (c.saved ? 7 : 0)) p << "progress not shown; ";
            if (store.SetInt("Hint", 5)) p << "a write reported as saved; ";
            if (!store.Unsaved()) p << "not told as unsaved; ";
            if (!log.Contains("lack of room"))
                p << "told: " << (log.Lines().empty() ? "nothing" : log.Lines()[0].text) << "; ";
            if (store.RetryUnsaved()) p << "saved without room; ";
            limit.rlim_cur = room;
            setrlimit(RLIMIT_FSIZE, &limit);
            if (!store.RetryUnsaved()) p << "not saved once there is room; ";
            if (store.Unsaved()) p << "still told as unsaved; ";
            if (!store.SetInt("Reset", 2)) p << "a later write not saved; ";
            return p.str();
        });
        EXPECT_EQ(problems, "");
        EXPECT_TRUE(MovedAside().empty());
        log_.Take();
        PreferenceStore reopened(file_, log_);
        using Values = std::vector<std::pair<std::string, int>>;
        const Values expected = c.saved ? Values{{"Current_Level", 7}, {"Hint", 5}, {"Reset", 2}}
                                        : Values{{"Hint", 5}, {"Reset", 2}};
        EXPECT_EQ(reopened.All(), expected);
        EXPECT_EQ(Errors(), 0);
    }
}

// A store that cannot be written (the file or its folder read-only) shows its progress, says
// once that nothing will be saved, and every write reports that it did not reach the file.
TEST_F(PrefsTest, ReadOnlyStoreShowsItsValuesAndReportsEveryWriteAsNotSaved) {
    for (const bool folderReadOnly : {false, true}) {
        SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only file");
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        const std::string problems = InChildAsOrdinaryUser(dir_, [&] {
            // Problems are gathered as text, because a failed EXPECT in the child would be
            // recorded in the child's memory and lost when it exits.
            std::ostringstream p;
            {
                // The store is created after the change of user, so the file and its folder access
                // are those of the ordinary user.
                Log quiet;
                quiet.SetEcho(false);
                PreferenceStore store(file_, quiet);
                store.SetInt("Current_Level", 7);
                store.SetInt("Hint", 2);
            }
            // In the folder case the file keeps its own mode, but SQLite cannot create its journal
            // files beside it.
            fs::permissions(folderReadOnly ? file_.parent_path() : file_,
                            folderReadOnly ? fs::perms(0555) : fs::perms(0444));
            const std::string before = ReadAll(file_);
            Log log;
            log.SetEcho(false);
            {
                PreferenceStore store(file_, log);
                if (store.GetInt("Current_Level") != 7 || store.GetInt("Hint") != 2)
                    p << "saved progress not read; ";
                if (store.Persistent()) p << "reported as saving; ";
                if (store.SetInt("Hint", 5)) p << "a write reported as saved; ";
                // The refused write must still show in the store's own reads, so that play can go
                // on with the new value until the program ends.
                if (store.GetInt("Hint") != 5) p << "the value is not kept for the run; ";
                if (store.SetInt("Hint", 6)) p << "a second write reported as saved; ";
            }
            int told = 0;
            for (const auto& line : log.Lines())
                told += line.text.find("progress cannot be saved") != std::string::npos;
            // Opening the store and both refused writes together may give this message once, not
            // once per write.
            if (told != 1) p << "told " << told << " times that progress cannot be saved; ";
            if (ReadAll(file_) != before) p << "the file changed; ";
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(file_.parent_path(), ec))
                if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                    p << "moved aside; ";
            // Without write permission on the folder, an ordinary user could not delete its
            // contents in the next round or in TearDown.
            fs::permissions(file_.parent_path(), fs::perms(0755));
            return p.str();
        });
        EXPECT_EQ(problems, "");
    }
}

// Several instances starting together on a new data folder: every write each was told was
// saved is in the store, and none of them takes the store being created for a foreign file.
TEST_F(PrefsTest, InstancesStartingTogetherOnANewFolderKeepEveryWrite) {
    constexpr int kInstances = 3, kWrites = 20, kTrials = 12;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Removes the folder as well as the file, so every trial has the instances compete to
        // create both.
        fs::remove_all(file_.parent_path());
        // Serves as a starting gate. Nothing is ever written to it; the children wait for its end,
        // which comes when the last writing end is closed.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int k = 0; k < kInstances; ++k) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // A child that kept its inherited writing end would hold the pipe open itself, and
                // its own read would never return.
                close(go[1]);
                char byte;
                (void)!read(go[0], &byte, 1);  // returns when the parent closes: all start at once
                Log quiet;
                quiet.SetEcho(false);
                PreferenceStore store(file_, quiet);
                int unsaved = 0;
                for (int i = 0; i < kWrites; ++i)
                    unsaved += !store.SetInt("i" + std::to_string(k) + "_" + std::to_string(i), i);
                // An instance may find the store unusable, but then it must have said so on
                // every write (a test of the answers, not of luck).
                _exit(unsaved == 0 ? 0 : unsaved == kWrites ? 3 : 1);
            }
            children.push_back(child);
        }
        close(go[0]);
        // Opens the gate: with the children's copies closed too, every waiting read now returns.
        close(go[1]);
        int fellBack = 0;
        std::vector<int> exits;
        // All children must have finished before the store is opened for checking, or keys still
        // being written would look lost.
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            exits.push_back(WEXITSTATUS(status));
        }
        PreferenceStore after(file_, log_);
        EXPECT_TRUE(MovedAside().empty()) << "a store being created was moved aside";
        for (int k = 0; k < kInstances; ++k) {
            // Exit code 1 means some writes were saved and others refused. Code 0 means all were
            // saved and 3 means none were.
            EXPECT_NE(exits[k], 1) << "instance " << k << " lost some writes it reported saved";
            // An instance that saved nothing has no keys to look for. It is counted here and still
            // fails the test below, under its own message.
            if (exits[k] == 3) {
                ++fellBack;
                continue;
            }
            for (int i = 0; i < kWrites; ++i)
                EXPECT_TRUE(after.HasKey("i" + std::to_string(k) + "_" + std::to_string(i)))
                    << "instance " << k << " write " << i;
        }
        EXPECT_EQ(fellBack, 0) << "an instance did not wait for the store held by another";
        // Stops at the first failing trial, so the messages name that trial and are not repeated
        // for the rest.
        if (HasFailure()) break;
    }
}

// Runs SQL on the file through a connection of its own. A failed ASSERT here returns from this
// helper alone, and the calling test goes on.
void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // The message is allocated by SQLite and must be released with its own function, which accepts
    // null when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store from a later version is read for what this one understands and left where it is;
// values this version cannot take as integers are named, not read as 0 in silence.
// While alive, SQLite's default file system reports the disk full at every write when `full` is
// set: the transaction's writes are kept in memory until COMMIT, so it is the commit that fails.
class DiskThatFills {
  public:
    DiskThatFills() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "flitter-test-disk-that-fills";
        vfs_.xOpen = Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~DiskThatFills() {
        sqlite3_vfs_unregister(&vfs_);
        full = false;
    }
    DiskThatFills(const DiskThatFills&) = delete;
    DiskThatFills& operator=(const DiskThatFills&) = delete;

    static inline bool full = false;

  private:
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        const int code = real_->xOpen(real_, name, file, flags, out);
        if (code != SQLITE_OK || !file->pMethods) return code;
        // Each of the default file system's kinds of file keeps its own methods table.
        static std::vector<std::unique_ptr<Methods>> tables;
        Methods* table = nullptr;
        for (const auto& t : tables)
            if (t->real == file->pMethods) table = t.get();
        if (!table) {
            table = tables.emplace_back(std::make_unique<Methods>()).get();
            table->real = file->pMethods;
            table->methods = *file->pMethods;
            table->methods.xWrite = Write;
        }
        file->pMethods = &table->methods;
        return code;
    }
    static int Write(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset) {
        if (full) return SQLITE_FULL;
        const auto* table = reinterpret_cast<const Methods*>(file->pMethods);
        return table->real->xWrite(file, data, bytes, offset);
    }
    struct Methods {
        sqlite3_io_methods methods;  // first: the file's pMethods points here
        const sqlite3_io_methods* real = nullptr;
    };

    static inline sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

// A commit that fails says why it failed, not what the clean-up after it complained of; the
// values written before and after it stay saved, and what failed (a single write, or a batch's
// writes with its commit) is unsaved until it is made with the next write once the disk has
// room.
TEST_F(PrefsTest, AFailedCommitLogsItsOwnReason) {
    DiskThatFills disk;
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "a batch" : "a single write");
        fs::remove_all(file_.parent_path());
        log_.Take();
        {
            PreferenceStore store(file_, log_);
            ASSERT_TRUE(store.Persistent());
            ASSERT_TRUE(store.SetInt("Before", 1));
            DiskThatFills::full = true;
            if (batch) {
                {
                    PreferenceStore::Batch together(store);
                    store.SetInt("Hint", 2);
                    store.SetInt("Reset", 2);
                    EXPECT_FALSE(store.Unsaved()) << "nothing has failed before the commit";
                }
            } else {
                EXPECT_FALSE(store.SetInt("Hint", 2));
            }
            EXPECT_TRUE(store.Unsaved());
            DiskThatFills::full = false;
            EXPECT_TRUE(store.SetInt("After", 3));
            EXPECT_FALSE(store.Unsaved());
        }
        std::vector<std::string> errors;
        for (const auto& line : log_.Lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], batch ? "preference store: commit \"a batch of writes\" failed: "
                                     "database or disk is full"
                                   : "preference store: write \"Hint\" failed: database or "
                                     "disk is full");
        PreferenceStore reopened(file_, log_);
        using Values = std::vector<std::pair<std::string, int>>;
        const Values expected = batch
                                    ? Values{{"After", 3}, {"Before", 1}, {"Hint", 2}, {"Reset", 2}}
                                    : Values{{"After", 3}, {"Before", 1}, {"Hint", 2}};
        EXPECT_EQ(reopened.All(), expected);
    }
}

// A store from a later version is read for what this one understands and left where it is;
// values this version cannot take as integers are named, not read as 0 in silence.
TEST_F(PrefsTest, NewerStoreIsReadAndLeftInPlace) {
    struct Case {
        const char* name;
        std::string change;    // applied to a store holding Current_Level 7 and Hint 2
        bool newer;            // a later schema version: read, never written
        const char* reported;  // what the log names, or nullptr
    };
    // The second case rebuilds prefs with an untyped value column, so text, 0.5 and 9999999999,
    // which is beyond the range of int, are stored as they are. The third edits the stored table
    // definition to a plain INTEGER column, which in SQLite still accepts the text 'on'.
    const Case cases[] = {
        {"newer version with an extra table",
         "PRAGMA user_version=2; CREATE TABLE achievements(name TEXT PRIMARY KEY, at INTEGER);",
         true, "newer version"},
        {"newer version whose values changed type",
         "PRAGMA user_version=3; CREATE TABLE p2(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT "
         "ROWID; INSERT INTO p2 SELECT * FROM prefs; DROP TABLE prefs; ALTER TABLE p2 RENAME TO "
         "prefs; INSERT INTO prefs VALUES('Music', 'on'), ('Volume', 0.5), "
         "('Score', 9999999999);",
         true, "Music"},
        {"this version with a value of the wrong type",
         "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT "
         "PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID' WHERE name = 'prefs';",
         false, "Music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        {
            Log quiet;
            quiet.SetEcho(false);
            PreferenceStore store(file_, quiet);
            store.SetInt("Current_Level", 7);
            store.SetInt("Hint", 2);
        }
        Exec(file_, c.change);
        // The insert needs a new connection, because the edited table definition takes effect when
        // a connection loads the schema afresh.
        if (!c.newer) Exec(file_, "INSERT INTO prefs VALUES('Music', 'on')");
        log_.Take();
        {
            PreferenceStore store(file_, log_);
            EXPECT_EQ(store.GetInt("Current_Level"), 7);
            EXPECT_EQ(store.GetInt("Hint"), 2);
            // A value that cannot be taken as an integer counts as absent, and the log is what
            // tells it apart from a key that was never set.
            EXPECT_FALSE(store.HasKey("Music"));
            EXPECT_EQ(store.Persistent(), !c.newer);
            // A newer store refuses the write, while this version's store accepts it even with one
            // unreadable value in it.
            EXPECT_EQ(store.SetInt("Hint", 3), !c.newer);
            bool told = false;
            for (const auto& line : log_.Lines())
                told = told || line.text.find(c.reported) != std::string::npos;
            EXPECT_TRUE(told) << (log_.Lines().empty() ? "nothing logged" : log_.Lines()[0].text);
            if (c.newer) {
                EXPECT_TRUE(log_.Contains("progress cannot be saved"));
                // Picks the second case by words in its name, so renaming that case would silently
                // drop these three checks.
                if (std::string(c.name).find("changed type") != std::string::npos) {
                    for (const char* key : {"Music", "Volume", "Score"})
                        EXPECT_TRUE(log_.Contains(key)) << key;
                }
            }
        }
        EXPECT_TRUE(MovedAside().empty());
        // Reads the version straight from the file, independently of what the store reports about
        // itself.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // The newer cases set 2 and 3, so a value of 1 or less there would mean that a fresh store
        // had taken the file's place.
        EXPECT_EQ(sqlite3_column_int(stmt, 0) > 1, c.newer) << "the store was replaced";
        // The statement has to go first, since sqlite3_close refuses to close a connection that
        // still has one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

}  // namespace
