#pragma once
// Reading small files named from outside (settings, profiles, documents). Only regular files
// are read, and no more than a cap: a device or a FIFO given by mistake can neither fill the
// memory nor block the start.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct SmallFile {
    std::string text;
    // Empty on success; else why, fit to follow the path in a message ("is not a regular file").
    std::string error;
    bool ok() const { return error.empty(); }
};

SmallFile ReadSmallRegularFile(const std::filesystem::path& path, std::size_t cap);

// The player's data is theirs alone: folders this makes are 700, files 600. Folders and files
// that already exist are left as they are. False (with *error) when a folder cannot be made.
bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code* error = nullptr);
// Makes `file` empty with mode 600 when it does not exist yet; fine when it does.
void CreatePrivateFile(const std::filesystem::path& file);

}  // namespace engine
