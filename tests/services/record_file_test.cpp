// What a sandbox service was asked: every record in the file, the latest in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/RecordFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A run that never takes its records (a bot playing a thousand levels) keeps only the latest
// in memory; the ones not yet taken that are kept come out in order, and the file has them all.
TEST(RecordFile, ALongRunKeepsTheLatestInMemoryAndEveryOneInTheFile) {
    const testsupport::TempFolder folder("records");
    const fs::path file = folder / "records.jsonl";
    constexpr int kAdded = 4 * static_cast<int>(services::RecordFile::kMaxKept) + 5;
    {
        services::RecordFile records(file);
        records.Add({{"n", -1}});
        ASSERT_EQ(records.Take().size(), 1u);
        for (int n = 0; n < kAdded; ++n) records.Add({{"n", n}});
        EXPECT_LE(records.records().size(), 2 * services::RecordFile::kMaxKept);
        const std::vector<nlohmann::json> taken = records.Take();
        ASSERT_GE(taken.size(), services::RecordFile::kMaxKept);
        ASSERT_LE(taken.size(), 2 * services::RecordFile::kMaxKept);
        for (std::size_t i = 0; i < taken.size(); ++i)
            EXPECT_EQ(taken[i]["n"], kAdded - int(taken.size()) + int(i));
        EXPECT_TRUE(records.Take().empty());
        records.Add({{"n", kAdded}});
        EXPECT_EQ(records.Take().at(0)["n"], kAdded);
    }
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, kAdded + 2);
}

}  // namespace
