// What the driver's whole-run tests share: settings that keep the ad configuration off the
// network, and a data folder of a test's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace drivertest {

// The ad configuration address points at a closed local port: no run looks up a name. One file
// per process (ctest runs a file's tests side by side), removed at exit.
inline const std::filesystem::path& OfflineSettings() {
    struct File {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("flitter-driver-test-settings-" + std::to_string(::getpid()) + ".json");
        File() { std::ofstream(path) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})"; }
        ~File() {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    };
    static const File file;
    return file.path;
}

// A data folder of its own for one test, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("flitter-driver-test-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace drivertest
