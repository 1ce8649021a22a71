#pragma once
// A folder of one test's own under the temporary folder, removed with all it holds when the
// test lets it go. ctest points TMPDIR at a folder of the build that each run empties first, so
// what a killed run left behind goes at the next run.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

class TempFolder {
  public:
    // `tag` says whose folder it is when one is looked at; any '/' in it becomes '-'.
    explicit TempFolder(std::string tag = "test", const std::filesystem::path& parent =
                                                      std::filesystem::temp_directory_path()) {
        for (char& c : tag)
            if (c == '/') c = '-';
        // mkdtemp: a name no other test or run can hold, made 700 at once.
        std::string pattern = (parent / ("flitter-" + tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder like " + pattern + ": " +
                                     std::strerror(errno));
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
