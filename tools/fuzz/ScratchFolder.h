#pragma once
// A fuzz target's own folder for the files its inputs are written to, gone when the target ends.
// On a memory file system when there is one: the code under test syncs what it writes.
//
// The fuzzer ends a run that is interrupted, times out or finds a crash without running
// destructors: each new folder first removes those of the same name whose process is gone.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz {

struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(std::string_view name) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string prefix = std::string(name) + "-";
        RemoveLeftovers(base, prefix);
        path = base / (prefix + std::to_string(getpid()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

  private:
    static void RemoveLeftovers(const std::filesystem::path& base, std::string_view prefix) {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<fs::path> gone;
        for (const fs::directory_entry& entry : fs::directory_iterator(base, ec)) {
            const std::string file = entry.path().filename().string();
            if (!file.starts_with(prefix)) continue;
            const std::string_view digits = std::string_view(file).substr(prefix.size());
            pid_t pid = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), pid);
            if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
            // Only a process that is certainly gone: one of another user's still counts.
            if (kill(pid, 0) != 0 && errno == ESRCH) gone.push_back(entry.path());
        }
        for (const fs::path& folder : gone) fs::remove_all(folder, ec);
    }
};

}  // namespace fuzz
