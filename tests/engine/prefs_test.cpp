#include "engine/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "sub" / "prefs.db";
        log_.SetEcho(false);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int Errors() const {
        int n = 0;
        for (const auto& line : log_.Lines()) n += line.level == LogLevel::Error;
        return n;
    }
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(file_.parent_path()))
            if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0)
                out.push_back(entry.path());
        return out;
    }

    fs::path dir_;
    fs::path file_;
    Log log_;
};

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
    EXPECT_FALSE(fs::exists(":memory:"));
    EXPECT_EQ(Errors(), 0);
}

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
                 Log quiet;
                 quiet.SetEcho(false);
                 PreferenceStore store(file, quiet);
                 for (int i = 0; i < 300; ++i) store.SetInt("key" + std::to_string(i), i);
             }
             // Keep the header, overwrite everything after the first page.
             std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(4096);
             io << std::string(static_cast<std::size_t>(fs::file_size(file)) - 4096, '\xab');
         }},
        {"a different database",
         [](const fs::path& file) {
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
        const std::string before = wasFile ? ReadAll(file_) : "";
        log_.Take();
        {
            PreferenceStore store(file_, log_);
            EXPECT_TRUE(store.Persistent());
            EXPECT_EQ(Errors(), 1);
            EXPECT_TRUE(log_.Contains("moved it to"))
                << (log_.Lines().empty() ? "" : log_.Lines()[0].text);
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
        PreferenceStore reopened(file_, log_);
        EXPECT_EQ(reopened.GetInt("Hint"), 3);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(PrefsTest, UnreachablePlaceFallsBackToMemory) {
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
        EXPECT_TRUE(a.SetInt("counter", i));
        EXPECT_TRUE(b.SetInt("b" + std::to_string(i), i));
        EXPECT_EQ(b.GetInt("b" + std::to_string(i)), i);
        if (i % 25 == 0) a.Save();
    }
    PreferenceStore c(file_, log_);
    EXPECT_EQ(c.GetInt("counter"), 99);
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
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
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
    ASSERT_EQ(sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    other.reset();

    PreferenceStore reopened(file_, log_);
    EXPECT_EQ(reopened.GetInt("Hint"), 99);
    EXPECT_EQ(reopened.GetInt("Sneaked"), 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsTest, TwoProcessesWritingAtOnceNeverCorruptTheStore) {
    constexpr int kWrites = 150;
    { PreferenceStore create(file_, log_); }  // both then open an existing store
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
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
        for (const auto& line : childLog.Lines()) failures += line.level == LogLevel::Error;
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
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw a failed write or a wrong read";

    PreferenceStore after(file_, log_);  // runs the integrity check again
    EXPECT_EQ(Errors(), 0);
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(after.All().size(), 2u * kWrites + 1);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(after.GetInt("child" + std::to_string(i)), i);
        EXPECT_EQ(after.GetInt("parent" + std::to_string(i)), -i);
    }
    const int shared = after.GetInt("shared");
    EXPECT_TRUE(shared == kWrites - 1 || shared == -(kWrites - 1)) << shared;
}

}  // namespace
