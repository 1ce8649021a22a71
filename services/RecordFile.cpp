/*
 * Appends records to a file and to a bounded list in memory. The first file error stays in
 * fileError_ and ends file writing, while the list goes on. taken_ marks how far Take has read
 * into records_, so Add must shift it whenever it trims.
 */
#include "services/RecordFile.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "engine/Files.h"

namespace services {

namespace {
std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, n);
}
}  // namespace

RecordFile::RecordFile(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) return;
    std::error_code ec;
    if (file_.has_parent_path()) engine::CreatePrivateFolders(file_.parent_path(), &ec);
    engine::CreatePrivateFile(file_);
    out_.open(file_, std::ios::app);
    if (!out_)
        fileError_ = "cannot open " + file_.string() + (ec ? ": " + ec.message() : std::string());
}

void RecordFile::Add(nlohmann::json record) {
    if (out_.is_open() && fileError_.empty()) {
        nlohmann::json line = record;
        line["utc"] = UtcNow();
        out_ << line.dump() << '\n';
        // Flushed per record, so a failed write shows in the check below.
        out_.flush();
        if (!out_) fileError_ = "cannot write " + file_.string();
    }
    records_.push_back(std::move(record));
    if (records_.size() == 2 * kMaxKept) {  // the older half goes at once: one move per half
        records_.erase(records_.begin(), records_.begin() + kMaxKept);
        // With 20000 records and taken_ at 15000, it becomes 5000; at 4000 it becomes 0, and the
        // 6000 untaken records just erased are not returned by Take.
        taken_ = taken_ > kMaxKept ? taken_ - kMaxKept : 0;
    }
}

std::vector<nlohmann::json> RecordFile::Take() {
    std::vector<nlohmann::json> out(records_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                    records_.end());
    taken_ = records_.size();
    return out;
}

}  // namespace services
