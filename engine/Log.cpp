#include "engine/Log.h"

#include <iostream>

#include "engine/Files.h"
#include "engine/Text.h"

namespace engine {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view raw) {
    // Lines often carry outside text: escaped, each stays one readable line.
    std::string text = ShowSafely(raw);
    if (echo_) std::cerr << '[' << ToString(level) << "] " << text << '\n';
    if (file_.is_open()) {
        if (bytes_ >= maxBytes_) Rotate();
        const std::string line = '[' + std::string(ToString(level)) + "] " + text + '\n';
        file_ << line;
        file_.flush();
        bytes_ += line.size();
    }
    if (captured_.size() >= kMaxCaptured) captured_.erase(captured_.begin());
    captured_.push_back({level, std::move(text)});
}

void Log::OpenFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    path_ = path;
    maxBytes_ = maxBytes;
    CreatePrivateFolders(path.parent_path());
    CreatePrivateFile(path);
    file_.open(path, std::ios::app);
    std::error_code ec;
    bytes_ = file_.is_open() ? std::filesystem::file_size(path, ec) : 0;
    if (ec) bytes_ = 0;
    if (!file_.is_open()) Write(LogLevel::Warning, "cannot open log file " + path.string());
}

// The file only grows over many runs: past its limit it becomes the one old file (replacing
// the one before) and a new file starts.
void Log::Rotate() {
    file_.close();
    std::error_code ec;
    std::filesystem::rename(path_, path_.string() + ".1", ec);
    CreatePrivateFile(path_);
    file_.open(path_, std::ios::app);
    bytes_ = 0;
}

std::vector<LogLine> Log::Take() {
    std::vector<LogLine> out;
    out.swap(captured_);
    return out;
}

bool Log::Contains(std::string_view text) const {
    for (const auto& line : captured_)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
