#pragma once
// The app's deployment settings: one JSON object of camelCase keys.
//
//   packageId        the app's package identifier, reverse-domain ("com.flitter.butterfly");
//                    the store details page's `id`
//   version          the app's version string, compared exactly with the ad document's version
//   dataFolder       preference store, logs and service records; "" = the platform's folder
//                    (the back end's DataFolder())
//   adConfigUrl      http(s) address of the remote ad configuration document
//   adDefaultConfig  file holding the built-in ad configuration document; a relative name
//                    missing beside its settings file is taken from the shipped folder
//   pushAppId        the push service's application id, a UUID (8-4-4-4-12 hex digits)
//   storeHost        base address of the app store, "https://host[:port]" with nothing after
//   sandboxProfile   file of the sandbox services' profile; "" = their built-in behaviour
//   fontPath         the TrueType font of every text
//
// Where values come from, each layer replacing the keys it gives:
//   1. built-in defaults (kept equal to the shipped file; a test holds them together),
//   2. the shipped file: config/settings.json beside the executable when present, else in
//      FLITTER_CONFIG_DIR (the source tree's config/, set by the build),
//   3. an override file named by the caller, which may give any subset of the keys.
// A relative path is taken against the folder of the file that gave it (built-in ones against
// the shipped file's folder).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Settings.h"

namespace app {

using engine::SettingsError;

struct Settings {
    std::string packageId;
    std::string version;
    std::filesystem::path dataFolder;
    std::string adConfigUrl;
    std::filesystem::path adDefaultConfig;
    std::string pushAppId;
    std::string storeHost;
    std::filesystem::path sandboxProfile;
    std::filesystem::path fontPath;

    // Built-in defaults, then the shipped file, then overrideFile. Throws SettingsError naming
    // the file and the key for anything it cannot take; what it took with a doubt is added to
    // *warnings.
    static Settings Load(std::optional<std::filesystem::path> overrideFile = std::nullopt,
                         std::vector<std::string>* warnings = nullptr);
    // The built-in defaults alone.
    static Settings Defaults();
    // Where the shipped file is looked for (it may be missing).
    static std::filesystem::path ShippedFile();

    bool operator==(const Settings&) const = default;
};

}  // namespace app
