#pragma once
// A small typed loader for settings files: one JSON object whose keys a table maps onto the
// members of a plain struct. Unknown keys, wrong JSON types and invalid values are errors that
// name the file and the key; every problem of a file is reported at once. Files are read
// capped and only when regular; anything after the JSON object makes the file malformed.
//
// A text or path key may carry a check; a path given relatively is taken against the folder
// of the file that gave it. Layers are applied in turn, each replacing the keys it gives.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/Json.h"

namespace engine {

class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// What a valid value looks like ("a UUID of 36 characters"), or nullptr when the value is fine.
using SettingCheck = const char* (*)(std::string_view value);

template <class T>
struct SettingKey {
    using Field = std::variant<std::string T::*, std::filesystem::path T::*, int T::*, bool T::*>;
    std::string_view name;
    Field field;
    SettingCheck check = nullptr;  // text and path keys only
    // A relative path that does not exist beside its file is looked for in the shipped
    // folder instead (settings copied elsewhere keep finding the shipped documents).
    bool shippedFallback = false;
};

// One layer: its name in messages, its JSON text and the folder its relative paths start from.
struct SettingsSource {
    std::string name;
    std::string text;
    std::filesystem::path folder;
};

// A settings file as a layer; throws SettingsError when it cannot be read.
SettingsSource ReadSettingsFile(const std::filesystem::path& file);

// The folder of the shipped configuration: config/ beside the executable when it holds
// `marker`, else the source tree's config/ that the build names.
std::filesystem::path ShippedConfigFolder(std::string_view marker = "settings.json");

namespace detail {
// The layer's object, or SettingsError for text that is not exactly one JSON object. A key
// given twice keeps its last value and is named in *warnings.
nlohmann::json ParseSettingsObject(const SettingsSource& source,
                                   std::vector<std::string>* warnings);
std::string DescribeJsonType(const nlohmann::json& value);
bool AsInt(const nlohmann::json& value, int& out);
[[noreturn]] void ThrowSettingsProblems(const SettingsSource& source,
                                        const std::vector<std::string>& problems);
std::filesystem::path ResolveSettingPath(const std::string& value, const SettingsSource& source,
                                         bool shippedFallback, std::string_view key,
                                         std::vector<std::string>* warnings);
}  // namespace detail

// Applies one layer onto `target`. Warnings (a key given twice, a path found only in the
// shipped folder) are appended to *warnings when given.
template <class T>
void ApplySettings(T& target, std::span<const SettingKey<T>> keys, const SettingsSource& source,
                   std::vector<std::string>* warnings = nullptr) {
    const nlohmann::json document = detail::ParseSettingsObject(source, warnings);
    std::vector<std::string> problems;
    for (const auto& item : document.items()) {
        // Named, not bound: clang does not let lambdas capture structured bindings.
        const std::string& name = item.key();
        const nlohmann::json& value = item.value();
        const SettingKey<T>* key = nullptr;
        for (const SettingKey<T>& k : keys)
            if (k.name == name) key = &k;
        if (!key) {
            problems.push_back("unknown key '" + ShortText(name) + "'");
            continue;
        }
        auto wrongType = [&](const char* expected) {
            problems.push_back("key '" + name + "' should be " + expected + ", got " +
                               detail::DescribeJsonType(value));
        };
        std::visit(
            [&](auto member) {
                using V = std::remove_reference_t<decltype(target.*member)>;
                if constexpr (std::is_same_v<V, bool>) {
                    if (!value.is_boolean()) return wrongType("true or false");
                    target.*member = value.template get<bool>();
                } else if constexpr (std::is_same_v<V, int>) {
                    int number = 0;
                    if (!detail::AsInt(value, number)) return wrongType("a 32-bit integer");
                    target.*member = number;
                } else {
                    if (!value.is_string()) return wrongType("a string");
                    const auto& text = value.template get_ref<const std::string&>();
                    if (const char* expected = key->check ? key->check(text) : nullptr) {
                        problems.push_back("key '" + name + "' should be " + expected + ", got " +
                                           JsonExcerpt(value, 80));
                        return;
                    }
                    if constexpr (std::is_same_v<V, std::filesystem::path>)
                        target.*member = detail::ResolveSettingPath(
                            text, source, key->shippedFallback, key->name, warnings);
                    else
                        target.*member = text;
                }
            },
            key->field);
    }
    if (!problems.empty()) detail::ThrowSettingsProblems(source, problems);
}

}  // namespace engine
