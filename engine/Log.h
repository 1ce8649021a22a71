#pragma once
// Log output: information, warning and error lines, to standard error and a log file,
// with an optional in-memory capture that tests and the headless driver read back. Every line
// is written through ShowSafely: bytes that are not UTF-8 and control characters appear as
// escapes, so outside text can neither break a reader nor forge a line.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    // Appends every line to this file too (made 600); a file that cannot be opened is reported
    // once. A file at maxBytes is renamed to `path`.1 (the one old file kept) and a new one
    // started.
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    void OpenFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxFileBytes);
    void SetEcho(bool toStandardError) { echo_ = toStandardError; }

    // Lines kept since the last Take (capture is always on; it is bounded).
    std::vector<LogLine> Take();
    const std::vector<LogLine>& Lines() const { return captured_; }
    bool Contains(std::string_view text) const;

  private:
    static constexpr std::size_t kMaxCaptured = 10000;
    void Rotate();

    bool echo_ = true;
    std::ofstream file_;
    std::filesystem::path path_;
    std::uintmax_t maxBytes_ = kMaxFileBytes;
    std::uintmax_t bytes_ = 0;
    std::vector<LogLine> captured_;
};

}  // namespace engine
