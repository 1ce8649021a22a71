// What the driver's whole-run tests share: settings that keep the ad configuration off the
// network, and a folder of a test's own.
#pragma once

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace drivertest {

// The ad configuration address points at a closed local port: no run looks up a name. One file
// per process (ctest runs a file's tests side by side), removed at exit.
inline const std::filesystem::path& OfflineSettings() {
    struct File {
        testsupport::TempFolder folder{"driver-settings"};
        std::filesystem::path path = folder / "offline.json";
        File() { std::ofstream(path) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})"; }
    };
    static const File file;
    return file.path;
}

using testsupport::TempFolder;

}  // namespace drivertest
