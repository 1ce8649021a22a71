#pragma once
// What a sandbox service was asked to do: one JSON object per record, kept in memory for tests
// and appended as one line to a file in the data folder so a user can see what was sent.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace services {

class RecordFile {
  public:
    // An empty path keeps the records in memory only.
    explicit RecordFile(std::filesystem::path file = {});
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The file line also carries the wall-clock time ("utc"); the record in memory does not.
    void Add(nlohmann::json record);

    // The latest records (kMaxKept to twice as many once more were added; the file keeps
    // every one), so a long run does not keep all it ever sent.
    static constexpr std::size_t kMaxKept = 10000;
    const std::vector<nlohmann::json>& records() const { return records_; }
    // Records added since the last Take, of those kept.
    std::vector<nlohmann::json> Take();

    const std::filesystem::path& file() const { return file_; }
    // Why the file could not be written ("" while it can); the records are kept in memory anyway.
    const std::string& fileError() const { return fileError_; }

  private:
    std::filesystem::path file_;
    std::ofstream out_;
    std::string fileError_;
    std::vector<nlohmann::json> records_;
    std::size_t taken_ = 0;
};

}  // namespace services
