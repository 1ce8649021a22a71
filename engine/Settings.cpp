#include "engine/Settings.h"

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Json.h"
#include "engine/Platform.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each check returns what a valid value looks like, or nullptr when the value is fine.
using Check = const char* (*)(std::string_view value);

bool HasBlankOrControl(std::string_view value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return true;
    return false;
}

const char* AnyPath(std::string_view) {
    return nullptr;
}

const char* SomePath(std::string_view value) {
    return value.empty() ? "a file path" : nullptr;
}

const char* VersionText(std::string_view value) {
    return value.empty() || HasBlankOrControl(value) ? "a version text without blanks, like 1.0.0"
                                                     : nullptr;
}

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
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? value[i] != '-' : !std::isxdigit(static_cast<unsigned char>(value[i])))
            return kExpected;
    }
    return nullptr;
}

using Field = std::variant<std::string Settings::*, fs::path Settings::*>;

struct Key {
    std::string_view name;
    Field field;
    const char* builtIn;
    Check check;
};

// The one table of settings: a new key is one line here, a field in Settings, a line in the
// header's list and a value in config/settings.json.
const std::array kKeys = {
    Key{"packageId", &Settings::packageId, "com.flitter.butterfly", PackageId},
    Key{"version", &Settings::version, "1.0.0", VersionText},
    Key{"dataFolder", &Settings::dataFolder, "", AnyPath},
    Key{"adConfigUrl", &Settings::adConfigUrl, "https://config.flitter.example/ads.json",
        WebAddress},
    Key{"adDefaultConfig", &Settings::adDefaultConfig, "ads_default.json", SomePath},
    Key{"pushAppId", &Settings::pushAppId, "5f1c2b7e-8d3a-4c6f-9b2e-7a4d1e0c3f91", Uuid},
    Key{"storeHost", &Settings::storeHost, "https://store.flitter.example", HostAddress},
    Key{"sandboxProfile", &Settings::sandboxProfile, "", AnyPath},
    Key{"fontPath", &Settings::fontPath, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        SomePath},
};

void Assign(Settings& settings, const Key& key, const std::string& value,
            const fs::path& baseFolder) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<T, fs::path>) {
                const fs::path path(value);
                settings.*member = path.empty() || path.is_absolute()
                                       ? path
                                       : (baseFolder / path).lexically_normal();
            } else {
                settings.*member = value;
            }
        },
        key.field);
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

fs::path ConfigFolder() {
    const fs::path beside = ExecutableFolder() / "config";
    std::error_code ec;
    if (!ExecutableFolder().empty() && fs::is_regular_file(beside / "settings.json", ec))
        return beside;
#ifdef FLITTER_CONFIG_DIR
    return fs::path(FLITTER_CONFIG_DIR);
#else
    return beside;
#endif
}

void ApplyFile(Settings& settings, const fs::path& file) {
    const std::string where = "settings " + file.string() + ": ";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SettingsError(where + "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    std::string parseError;
    const std::optional<nlohmann::json> document = ParseJson(text.str(), &parseError);
    if (!document) throw SettingsError(where + "not valid JSON: " + parseError);
    if (!document->is_object()) throw SettingsError(where + "should hold one JSON object");

    std::vector<std::string> problems;
    const fs::path baseFolder = file.parent_path();
    for (const auto& [name, value] : document->items()) {
        const Key* key = nullptr;
        for (const Key& k : kKeys)
            if (k.name == name) key = &k;
        if (!key) {
            problems.push_back("unknown key '" + name + "'");
            continue;
        }
        if (!value.is_string()) {
            problems.push_back("key '" + name + "' should be a string, got " +
                               std::string(value.type_name()));
            continue;
        }
        const auto& text = value.get_ref<const std::string&>();
        if (const char* expected = key->check(text)) {
            problems.push_back("key '" + name + "' should be " + expected + ", got \"" + text +
                               "\"");
            continue;
        }
        Assign(settings, *key, text, baseFolder);
    }
    if (problems.empty()) return;
    std::string message = where;
    for (std::size_t i = 0; i < problems.size(); ++i) message += (i ? "; " : "") + problems[i];
    throw SettingsError(message);
}

Settings BuiltIn() {
    Settings settings;
    const fs::path folder = ConfigFolder();
    for (const Key& key : kKeys) Assign(settings, key, key.builtIn, folder);
    return settings;
}

void Finish(Settings& settings) {
    if (settings.dataFolder.empty()) settings.dataFolder = DefaultDataFolder();
}

}  // namespace

fs::path Settings::ShippedFile() {
    return ConfigFolder() / "settings.json";
}

Settings Settings::Defaults() {
    Settings settings = BuiltIn();
    Finish(settings);
    return settings;
}

Settings Settings::Load(std::optional<fs::path> overrideFile) {
    Settings settings = BuiltIn();
    std::error_code ec;
    if (fs::is_regular_file(ShippedFile(), ec)) ApplyFile(settings, ShippedFile());
    if (overrideFile) ApplyFile(settings, *overrideFile);
    Finish(settings);
    return settings;
}

}  // namespace engine
