#pragma once
// Reading small files named from outside (settings, profiles, documents). Only regular files
// are read, and no more than a cap: a device or a FIFO given by mistake can neither fill the
// memory nor block the start.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

struct SmallFile {
    std::string text;
    // Empty on success; else why, fit to follow the path in a message ("is not a regular file").
    std::string error;
    bool missing = false;  // nothing is there (or a link that leads nowhere)
    bool ok() const { return error.empty(); }
};

SmallFile ReadSmallRegularFile(const std::filesystem::path& path, std::size_t cap);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct OpenedFile {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string error;  // as SmallFile's
    bool missing = false;
    bool ok() const { return error.empty(); }
};
// The same file, checked the same way when it is opened, for a reader that reads it a piece at
// a time rather than holding all of it. The cap holds for the size it has then.
OpenedFile OpenSmallRegularFile(const std::filesystem::path& path, std::size_t cap);

// The player's data is theirs alone: folders this makes are 700, files 600. Folders and files
// that already exist are left as they are. False (with *error) when a folder cannot be made.
bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code* error = nullptr);
// Makes `file` empty with mode 600 when it does not exist yet; fine when it does.
void CreatePrivateFile(const std::filesystem::path& file);

// Replaces `file` (whatever it is: a file, a FIFO, a symbolic link) with a regular file of mode
// 600 holding `text`, durably: the text goes to a temporary file of a name no other writer can
// have (beside `file`), which is synced and then renamed over it. A reader sees the old file or
// the new one, never a torn one; on failure the old file stays and no temporary file is left.
// Empty on success, else why ("cannot write ...: No space left on device").
std::string ReplaceFile(const std::filesystem::path& file, std::string_view text);
// Removes the temporary files (`file`.tmp-XXXXXX) that ReplaceFile calls on `file` left when
// their process died before the rename. Only for writers that all replace `file` under one
// lock, and only while holding it: then no such file is being written.
void RemoveReplaceLeftovers(const std::filesystem::path& file);

// Writes `bytes` to `file` (made 644 when new, truncated when it exists), checking every write
// and the close: a full disk is an error, never a file reported written. A file this made is
// removed again on failure; the folder is never made. Empty on success, else why.
std::string WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

// An exclusive advisory lock on a lock file (made 600 when missing), held while the object
// lives; writers of a file shared by several processes take it around read-change-write.
class FileLock {
  public:
    // Waits up to `timeout` for another holder; empty with *error when it cannot be taken.
    static std::optional<FileLock> Take(const std::filesystem::path& file,
                                        std::chrono::milliseconds timeout, std::string* error);
    FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine
