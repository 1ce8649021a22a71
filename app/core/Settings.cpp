/*
 * Turns up to three layers of JSON into one Settings value. Each layer goes through
 * engine::ApplySettings with the same key table, which ties a key name to its field and, for most
 * keys, to a checker. A checker returns null for a value it accepts, otherwise a phrase saying
 * what was expected. Load() applies the layers from weakest to strongest, so their order decides
 * which value stays.
 */
#include "app/core/Settings.h"

#include <array>
#include <cctype>
#include <string_view>

namespace app {
namespace {

namespace fs = std::filesystem;

// The cast keeps bytes above 0x7f, such as those of UTF-8 letters, from turning negative where
// char is signed and so counting as control characters.
bool HasBlankOrControl(std::string_view value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return true;
    return false;
}

const char* SomePath(std::string_view value) {
    return value.empty() ? "a file path" : nullptr;
}

const char* VersionText(std::string_view value) {
    return value.empty() || HasBlankOrControl(value) ? "a version text without blanks, like 1.0.0"
                                                     : nullptr;
}

// Walks the dot-separated segments: "com.example.app" gives three and passes, "com" gives one and
// is refused. The loop also runs with start equal to the size, so "com.example." yields a last
// empty segment and is refused, as is an empty value.
const char* PackageId(std::string_view value) {
    constexpr const char* kExpected = "a reverse-domain identifier like com.example.app";
    int segments = 0;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find('.', start);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view segment = value.substr(start, end - start);
        if (segment.empty() || !std::isalpha(static_cast<unsigned char>(segment[0])))
            return kExpected;
        for (const char c : segment)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return kExpected;
        ++segments;
        start = end + 1;
    }
    return segments >= 2 ? nullptr : kExpected;
}

// Gives an empty view both when no scheme matches and when nothing follows it, so callers need one
// test for either. The match is case-sensitive.
std::string_view AfterScheme(std::string_view value) {
    for (const std::string_view scheme : {"https://", "http://"})
        if (value.substr(0, scheme.size()) == scheme) return value.substr(scheme.size());
    return {};
}

const char* WebAddress(std::string_view value) {
    const std::string_view rest = AfterScheme(value);
    return rest.empty() || rest[0] == '/' || HasBlankOrControl(value)
               ? "an http:// or https:// address"
               : nullptr;
}

const char* HostAddress(std::string_view value) {
    constexpr const char* kExpected =
        "an http:// or https:// host address with no path, like https://store.example";
    const std::string_view host = AfterScheme(value);
    if (host.empty()) return kExpected;
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
            c != '[' && c != ']')
            return kExpected;
    return nullptr;
}

const char* Uuid(std::string_view value) {
    constexpr const char* kExpected =
        "a UUID of 36 characters, like 123e4567-e89b-12d3-a456-426614174000";
    if (value.size() != 36) return kExpected;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The dash positions follow from groups of 8-4-4-4-12: 8, then 8+1+4 = 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? value[i] != '-' : !std::isxdigit(static_cast<unsigned char>(value[i])))
            return kExpected;
    }
    return nullptr;
}

using Key = engine::SettingKey<Settings>;

// The one table of settings: a new key is one line here, a field in Settings, a line in the
// header's list, a built-in value below and a value in config/settings.json.
const std::array kKeys = {
    Key{"packageId", &Settings::packageId, PackageId},
    Key{"version", &Settings::version, VersionText},
    Key{"dataFolder", &Settings::dataFolder},
    Key{"adConfigUrl", &Settings::adConfigUrl, WebAddress},
    Key{"adDefaultConfig", &Settings::adDefaultConfig, SomePath, true},
    Key{"pushAppId", &Settings::pushAppId, Uuid},
    Key{"storeHost", &Settings::storeHost, HostAddress},
    Key{"sandboxProfile", &Settings::sandboxProfile},
    Key{"fontPath", &Settings::fontPath, SomePath},
};

constexpr const char* kBuiltIn = R"({
  "packageId": "com.flitter.butterfly",
  "version": "1.0.0",
  "dataFolder": "",
  "adConfigUrl": "https://config.flitter.example/ads.json",
  "adDefaultConfig": "ads_default.json",
  "pushAppId": "5f1c2b7e-8d3a-4c6f-9b2e-7a4d1e0c3f91",
  "storeHost": "https://store.flitter.example",
  "sandboxProfile": "",
  "fontPath": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
})";

Settings BuiltIn() {
    Settings settings;
    // The built-in text passes the same checkers as a file. The folder given with it is the base
    // for its relative paths.
    engine::ApplySettings<Settings>(settings, kKeys,
                                    {"built-in defaults", kBuiltIn, engine::ShippedConfigFolder()});
    return settings;
}

}  // namespace

fs::path Settings::ShippedFile() {
    return engine::ShippedConfigFolder() / "settings.json";
}

Settings Settings::Defaults() {
    return BuiltIn();
}

Settings Settings::Load(std::optional<fs::path> overrideFile, std::vector<std::string>* warnings) {
    Settings settings = BuiltIn();
    std::error_code ec;
    // The error_code form makes a failed lookup count as a missing file instead of throwing. The
    // override below gets no such test and goes straight to ReadSettingsFile.
    if (fs::exists(ShippedFile(), ec))
        engine::ApplySettings<Settings>(settings, kKeys, engine::ReadSettingsFile(ShippedFile()),
                                        warnings);
    if (overrideFile)
        engine::ApplySettings<Settings>(settings, kKeys, engine::ReadSettingsFile(*overrideFile),
                                        warnings);
    return settings;
}

}  // namespace app
