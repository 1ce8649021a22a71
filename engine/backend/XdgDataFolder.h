#pragma once
// Where a Linux desktop keeps an application's data, as the XDG base-directory rules say. The
// headless and SDL2 back ends answer DataFolder() with it.
#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/flitter, or $HOME/.local/share/flitter (a relative $XDG_DATA_HOME is ignored;
// without $HOME, the user's home from the password database).
std::filesystem::path XdgDataFolder();

}  // namespace engine
