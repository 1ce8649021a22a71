/*
 * Opens, reads, replaces and locks files through POSIX calls and reports failures as text, flags
 * or error codes. Both readers go through OpenRegular, which checks the descriptor it has opened
 * rather than the path, so the file checked is the file read. Both text writers share WriteAll,
 * but ReplaceFile swaps in a new file by rename while WriteWholeFile writes into the file itself.
 * Messages come from errno, so each is built before the cleanup that could change it.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

namespace {

// Owns one descriptor and closes it on every way out of a scope; -1 means it holds none. Copying
// is deleted because two owners would close the same number twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it; the -1 left behind keeps the
    // destructor from doing so.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Reads errno, so call it straight after the call that failed.
std::string Failure(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

namespace {

std::string TooLarge(std::size_t cap) {
    return "is larger than " + std::to_string(cap) + " bytes";
}

// The descriptor of `path` opened for reading when it is a regular file of at most `cap` bytes
// (its size then in `size`), else -1 with the reason in `error`. Non-blocking, so opening a
// FIFO returns at once; the type check then refuses it.
int OpenRegular(const std::filesystem::path& path, std::size_t cap, std::string& error,
                bool& missing, std::size_t& size) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // Lets callers tell a file that is absent from one that exists but cannot be opened, such
        // as for lack of permission.
        missing = errno == ENOENT;
        error = Failure("cannot be read");
        return -1;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = Failure("cannot be read");
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file";
        return -1;
    }
    size = static_cast<std::size_t>(info.st_size);
    if (size > cap) {
        error = TooLarge(cap);
        return -1;
    }
    return fd.release();
}

}  // namespace

OpenedFile OpenSmallRegularFile(const std::filesystem::path& path, std::size_t cap) {
    OpenedFile out;
    std::size_t size = 0;
    const int fd = OpenRegular(path, cap, out.error, out.missing, size);
    if (fd < 0) return out;
    // On success the FILE owns the descriptor and closes it; when fdopen fails ownership has not
    // passed, so it is closed by hand below, after errno has been read.
    out.file.reset(::fdopen(fd, "rb"));
    if (!out.file) {
        out.error = Failure("cannot be read");
        ::close(fd);
    }
    return out;
}

SmallFile ReadSmallRegularFile(const std::filesystem::path& path, std::size_t cap) {
    SmallFile out;
    std::size_t size = 0;
    const Fd fd(OpenRegular(path, cap, out.error, out.missing, size));
    if (fd.get() < 0) return out;
    // The size may change while we read: read until the end, but never past the cap.
    out.text.resize(size + 1);
    std::size_t used = 0;
    for (;;) {
        // A full buffer must grow before the next read, since a read of zero bytes would look like
        // the end of the file. With cap 10 and a file of 3 bytes that keeps growing, the buffer
        // goes 4, 9, 11; once 11 bytes are in, the loop stops and the file is refused. An
        // unchanged file never grows it, because the spare byte leaves room for the read that
        // returns 0.
        if (used == out.text.size()) {
            if (used > cap) break;
            out.text.resize(std::min(cap + 1, used * 2 + 1));
        }
        const ssize_t n = ::read(fd.get(), out.text.data() + used, out.text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.text.clear();
            out.error = Failure("cannot be read");
            return out;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > cap) {
        out.text.clear();
        out.error = TooLarge(cap);
        return out;
    }
    // Cuts off the spare room, so the text holds just the bytes read.
    out.text.resize(used);
    return out;
}

bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code* error) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    // Parents come first, as mkdir makes one level only. The comparison with its own parent ends
    // the recursion at the root, which is its own parent.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !CreatePrivateFolders(folder.parent_path(), error))
        return false;
    // EEXIST counts as success: another process may have made the folder since the check, or a
    // path such as "a/b/" has already had "a/b" made as its parent.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    if (error) *error = std::error_code(errno, std::generic_category());
    return false;
}

void CreatePrivateFile(const std::filesystem::path& file) {
    // O_EXCL makes the call fail on an existing file, leaving its contents and mode alone. Failure
    // is not reported.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) ::close(fd);
}

namespace {

// A write may take only part of the text, so what was taken is cut off the front and the rest is
// tried again. A result of 0 counts as failure, which keeps the loop from spinning without
// progress.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

constexpr const char* kReplaceSuffix = ".tmp-";

std::string ReplaceFile(const std::filesystem::path& file, std::string_view text) {
    // mkstemp makes the file 600 under a name no other process can have taken.
    std::string temp = file.string() + kReplaceSuffix + "XXXXXX";
    const int raw = ::mkstemp(temp.data());
    if (raw < 0) return Failure("cannot write " + temp);
    std::string error;
    {
        // This scope closes the descriptor before the rename. The sync must also come before it,
        // or a crash could leave the final name on a file whose data never reached the disk.
        const Fd fd(raw);
        if (!WriteAll(fd.get(), text))
            error = Failure("cannot write " + temp);
        else if (::fsync(fd.get()) != 0)
            error = Failure("cannot write " + temp);
    }
    if (error.empty() && ::rename(temp.c_str(), file.c_str()) != 0)
        error = Failure("cannot replace " + file.string());
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself is made durable with the folder.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place here, so a failed folder sync is not reported as a failed
    // replace.
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

void RemoveReplaceLeftovers(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + std::string(kReplaceSuffix);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code type;
        // Six is the length of the part mkstemp fills in: for "save" only regular files named
        // "save.tmp-" plus six characters go. symlink_status does not follow links, so a link of
        // such a name stays.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            it->symlink_status(type).type() == std::filesystem::file_type::regular)
            ::unlink(it->path().c_str());
    }
}

std::string WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
    bool created = true;
    // O_EXCL first, to learn whether this call makes the file: only then may a failure remove it.
    // A file that was already there is truncated and kept, even when the write fails.
    int raw = ::open(file.c_str(), kFlags | O_EXCL, 0644);
    if (raw < 0 && errno == EEXIST) {
        created = false;
        raw = ::open(file.c_str(), kFlags | O_TRUNC, 0644);
    }
    if (raw < 0) return Failure("cannot write " + file.string());
    std::string error;
    if (!WriteAll(raw, bytes)) error = Failure("cannot write " + file.string());
    // Closed by hand rather than through Fd, because close can report a write error that would
    // otherwise be lost. An earlier error is kept over this one.
    if (::close(raw) != 0 && error.empty()) error = Failure("cannot write " + file.string());
    if (!error.empty() && created) ::unlink(file.c_str());
    return error;
}

std::optional<FileLock> FileLock::Take(const std::filesystem::path& file,
                                       std::chrono::milliseconds timeout, std::string* error) {
    // Non-blocking and never through a link: a FIFO or a loop there cannot hold the start.
    const int fd = ::open(file.c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (error) *error = Failure("cannot open " + file.string());
        return std::nullopt;
    }
    // From here the object owns the descriptor, so each early return closes it. Returning it moves
    // the descriptor into the optional and leaves -1 behind, so the lock outlives this function.
    FileLock lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error) *error = file.string() + " is not a regular file";
        return std::nullopt;
    }
    const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
    std::chrono::microseconds pause(500);
    // The lock is tried before the clock is checked, so a timeout of zero still makes one attempt.
    // Pauses double from 0.5 ms (1, 2, 4, 8, 16) and then stay at 20 ms.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (error) *error = Failure("cannot lock " + file.string());
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            if (error) *error = file.string() + " is held by another process";
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    return lock;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

}  // namespace engine
