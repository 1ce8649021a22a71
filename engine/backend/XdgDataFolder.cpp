/*
 * Builds the app's data path from the environment, else the password database, else the temporary
 * directory, without creating any folder.
 */
#include "engine/backend/XdgDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

std::filesystem::path XdgDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An unset, empty or relative value falls through to the home folder; /data gives
    // /data/flitter.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "flitter";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        std::error_code ec;
        // This overload reports failure through ec instead of throwing.
        home = std::filesystem::temp_directory_path(ec);
    }
    return home / ".local" / "share" / "flitter";
}

}  // namespace engine
