#pragma once
// A fuzz target's own folder for the files its inputs are written to, gone when the target ends.
// On a memory file system when there is one: the code under test syncs what it writes.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(std::string_view name) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / (std::string(name) + "-" + std::to_string(getpid()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace fuzz
