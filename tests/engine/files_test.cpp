// Reading files named from outside: only regular files under a cap. Writing a shared file: the
// whole new text or the old one, private to the player, and a lock that waits only so long for
// another holder.
#include "engine/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Folder : testsupport::TempFolder {
    Folder() : TempFolder("files") {}
};

mode_t Mode(const fs::path& p) {
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Reading whole or opening to read piece by piece, the same things are refused for the same
// reasons: a FIFO (at once, with no writer), a folder, a file over the cap, nothing there.
TEST(Files, OnlyRegularFilesUnderTheCapAreReadOrOpened) {
    Folder folder;
    const fs::path atCap = folder.path() / "at-cap", over = folder.path() / "over",
                   fifo = folder.path() / "fifo";
    std::ofstream(atCap) << "0123456789";
    std::ofstream(over) << "0123456789!";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        const char* error;  // the start of it; null when it is read
        bool missing;
    };
    for (const Case& c : {Case{atCap, nullptr, false}, Case{over, "is larger than 10 bytes", false},
                          Case{fifo, "is not a regular file", false},
                          Case{folder.path(), "is not a regular file", false},
                          Case{folder.path() / "none", "cannot be read", true}}) {
        const engine::SmallFile read = engine::ReadSmallRegularFile(c.path, 10);
        const engine::OpenedFile opened = engine::OpenSmallRegularFile(c.path, 10);
        if (!c.error) {
            EXPECT_EQ(read.text, "0123456789");
            ASSERT_TRUE(opened.ok()) << opened.error;
            char piece[4] = {};
            ASSERT_EQ(std::fread(piece, 1, 3, opened.file.get()), 3u);
            EXPECT_STREQ(piece, "012");
            continue;
        }
        for (const std::string& error : {read.error, opened.error})
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.path << ": " << error;
        EXPECT_EQ(read.missing, c.missing) << c.path;
        EXPECT_EQ(opened.missing, c.missing) << c.path;
        EXPECT_FALSE(opened.file) << c.path;
    }
}

// A link is replaced, not written through.
TEST(Files, ReplaceFilePutsAPrivateRegularFileOverWhateverIsThere) {
    Folder f;
    const fs::path open = f.path() / "open.json";
    std::ofstream(open) << "old";
    ::chmod(open.c_str(), 0644);
    const fs::path link = f.path() / "link.json";
    fs::create_symlink(open, link);
    const fs::path fifo = f.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(engine::ReplaceFile(link, "new text"), "");
    EXPECT_EQ(engine::ReadSmallRegularFile(open, 100).text, "old");
    for (const fs::path& file : {link, open, fifo, f.path() / "new.json"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(engine::ReplaceFile(file, "new text"), "");
        EXPECT_TRUE(S_ISREG(Mode(file)));
        EXPECT_EQ(Mode(file) & 0777, 0600u);
        EXPECT_EQ(engine::ReadSmallRegularFile(file, 100).text, "new text");
    }
    EXPECT_EQ(engine::ReadSmallRegularFile(open, 100).text, "new text");
    // Into a folder that is not there: an error naming it, and nothing made.
    EXPECT_NE(engine::ReplaceFile(f.path() / "absent" / "x.json", "t").find("absent"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(f.path() / "absent"));
}

TEST(Files, ALockHeldElsewhereIsWaitedForThenRefused) {
    Folder f;
    const fs::path file = f.path() / "shared.lock";
    std::string error;
    std::optional<engine::FileLock> first =
        engine::FileLock::Take(file, std::chrono::milliseconds(0), &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(Mode(file) & 0777, 0600u);
    // A lock is held per opening: a second one, even in this process, must wait for the first.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine::FileLock::Take(file, std::chrono::milliseconds(50), &error));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    EXPECT_NE(error.find("held by another process"), std::string::npos) << error;
    first.reset();
    EXPECT_TRUE(engine::FileLock::Take(file, std::chrono::milliseconds(0), &error)) << error;

    fs::create_symlink("shared.lock", f.path() / "link.lock");
    EXPECT_FALSE(
        engine::FileLock::Take(f.path() / "link.lock", std::chrono::milliseconds(0), &error));
    EXPECT_FALSE(engine::FileLock::Take(f.path(), std::chrono::milliseconds(0), &error));
}

}  // namespace
