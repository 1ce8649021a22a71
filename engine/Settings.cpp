/*
 * Does the part of settings loading that does not depend on the target struct: ApplySettings hands
 * it a layer's text to parse, integers to range-check and paths to resolve. Failures are thrown as
 * SettingsError with the layer's name in front, while tolerated oddities go to the optional
 * warnings list. The folder stored by ReadSettingsFile is the one ResolveSettingPath later starts
 * from.
 */
#include "engine/Settings.h"

#include <climits>
#include <cstdint>

#include "engine/Files.h"
#include "engine/Json.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

std::string Prefix(const SettingsSource& source) {
    return "settings " + source.name + ": ";
}

}  // namespace

SettingsSource ReadSettingsFile(const fs::path& file) {
    SmallFile read = ReadSmallRegularFile(file, kMaxSettingsBytes);
    // Built before the error test because the message prefix needs its name.
    SettingsSource source{file.string(), std::move(read.text), file.parent_path()};
    if (!read.ok()) throw SettingsError(Prefix(source) + read.error);
    return source;
}

fs::path ShippedConfigFolder(std::string_view marker) {
    const fs::path exe = ExecutableFolder();
    std::error_code ec;
    // The error-code overload makes an unreadable path count as absent instead of throwing. An
    // empty exe means the link could not be read; without the build's folder, the result is then
    // the relative path "config".
    if (!exe.empty() && fs::is_regular_file(exe / "config" / marker, ec)) return exe / "config";
#ifdef FLITTER_CONFIG_DIR
    return fs::path(FLITTER_CONFIG_DIR);
#else
    return exe / "config";
#endif
}

namespace detail {

nlohmann::json ParseSettingsObject(const SettingsSource& source,
                                   std::vector<std::string>* warnings) {
    std::string parseError;
    std::vector<std::string> duplicates;
    std::optional<nlohmann::json> document = ParseJson(source.text, &parseError, &duplicates);
    if (!document) throw SettingsError(Prefix(source) + "not valid JSON: " + parseError);
    if (!document->is_object()) throw SettingsError(Prefix(source) + "should hold one JSON object");
    if (warnings)
        for (const std::string& key : duplicates)
            warnings->push_back(Prefix(source) + "key '" + key +
                                "' is given more than once; the last one is taken");
    return std::move(*document);
}

std::string DescribeJsonType(const nlohmann::json& value) {
    return value.type_name();
}

bool AsInt(const nlohmann::json& value, int& out) {
    // Tested first because is_number_integer also accepts unsigned values, and
    // 18446744073709551615 read as signed would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(n);
        return true;
    }
    // Turns away floating-point values, even whole ones such as 3.0.
    if (!value.is_number_integer()) return false;
    const auto n = value.get<std::int64_t>();
    if (n < INT_MIN || n > INT_MAX) return false;
    out = static_cast<int>(n);
    return true;
}

void ThrowSettingsProblems(const SettingsSource& source, const std::vector<std::string>& problems) {
    std::string message = Prefix(source);
    for (std::size_t i = 0; i < problems.size(); ++i) message += (i ? "; " : "") + problems[i];
    throw SettingsError(message);
}

fs::path ResolveSettingPath(const std::string& value, const SettingsSource& source,
                            bool shippedFallback, std::string_view key,
                            std::vector<std::string>* warnings) {
    const fs::path path(value);
    // An empty value stays empty; joined to the folder it would name the folder itself.
    if (path.empty() || path.is_absolute()) return path;
    // Normalizing works on the text alone: "../c.json" from /a/b becomes /a/c.json. It also lets
    // the comparison with the shipped path below match different spellings.
    const fs::path here = (source.folder / path).lexically_normal();
    if (!shippedFallback) return here;
    std::error_code ec;
    if (fs::exists(here, ec)) return here;
    const fs::path shipped = (ShippedConfigFolder() / path).lexically_normal();
    // When neither file exists, the path beside the settings file is returned without a warning.
    if (shipped == here || !fs::exists(shipped, ec)) return here;
    if (warnings)
        warnings->push_back(Prefix(source) + "key '" + std::string(key) + "': " + here.string() +
                            " does not exist; using the shipped " + shipped.string());
    return shipped;
}

}  // namespace detail

}  // namespace engine
