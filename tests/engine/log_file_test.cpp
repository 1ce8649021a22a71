/*
 * Writes a hundred numbered lines through two successive Log objects on one path, then checks what
 * is left on disk. The numbers in the text let the line count alone tell which lines should have
 * survived. LinesOf reads the rotated file first, because it holds the older lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::string> LinesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The log file keeps the newest lines within its limit and one old file, never more, and both
// are the user's alone.
TEST(LogFile, RotatesAtItsLimitKeepingOneOldFile) {
    const testsupport::TempFolder folder("log");
    const fs::path file = folder / "logs" / "flitter.log";
    constexpr std::uintmax_t kLimit = 1000;
    const std::string filler(40, 'x');
    {
        engine::Log earlier;  // an earlier run's lines stay counted against the limit
        earlier.SetEcho(false);
        earlier.OpenFile(file, kLimit);
        // Ten lines of 55 characters and a newline make 560 bytes, so this run alone stays under
        // the limit.
        for (int i = 0; i < 10; ++i) earlier.Info("line " + std::to_string(i) + " " + filler);
    }
    engine::Log log;
    log.SetEcho(false);
    log.OpenFile(file, kLimit);
    for (int i = 10; i < 100; ++i) log.Info("line " + std::to_string(i) + " " + filler);

    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename());
    // Directory iteration has no set order, so sort before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<fs::path>{"flitter.log", "flitter.log.1"}));
    // The slack of 60 leaves room for one whole 56-byte line past the limit.
    EXPECT_LE(fs::file_size(file), kLimit + 60);
    EXPECT_LE(fs::file_size(file.string() + ".1"), kLimit + 60);

    // The two files hold the newest lines, in order, without a gap.
    std::vector<std::string> lines = LinesOf(file.string() + ".1");
    for (const std::string& line : LinesOf(file)) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[info] line 99 " + filler);
    // The last line is number 99, so 30 surviving lines would start at 70.
    const int first = 100 - static_cast<int>(lines.size());
    EXPECT_GT(first, 10) << "nothing was rotated away";
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i],
                  "[info] line " + std::to_string(first + static_cast<int>(i)) + " " + filler);
    for (const fs::path& name : names) {
        struct stat info {};
        ASSERT_EQ(::stat((file.parent_path() / name).c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
