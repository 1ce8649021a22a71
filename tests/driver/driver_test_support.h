// What the driver's whole-run tests share: settings that keep the ad configuration off the
// network, and a folder of a test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/driver/Driver.h"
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

// A command's answer as JSON; an answer that is not JSON fails the test where it was asked.
inline nlohmann::json Json(driver::Driver& d, std::string_view command) {
    const std::string out = d.Execute(command);
    nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << command << " -> " << out;
    return j;
}

inline bool Contains(const nlohmann::json& array, const std::string& value) {
    for (const auto& v : array)
        if (v == value) return true;
    return false;
}

}  // namespace drivertest
