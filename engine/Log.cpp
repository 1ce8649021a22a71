#include "engine/Log.h"

#include <iostream>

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
        file_ << '[' << ToString(level) << "] " << text << '\n';
        file_.flush();
    }
    if (captured_.size() >= kMaxCaptured) captured_.erase(captured_.begin());
    captured_.push_back({level, std::move(text)});
}

void Log::OpenFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    file_.open(path, std::ios::app);
    if (!file_.is_open()) Write(LogLevel::Warning, "cannot open log file " + path.string());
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
