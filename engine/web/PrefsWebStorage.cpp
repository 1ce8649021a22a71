// The preference store's storage in the browser: its local storage (Web Storage), written
// synchronously on every SetInt. Each value is one item, "<store path>#<key>" -> decimal text, so
// the origin's storage can hold more than one store and every write is one item alone.
// A full quota or storage the browser blocks (private modes, site settings) reports the write
// as not saved, as a read-only store does natively.
//
// Under node (flitter-run.js) there is no local storage: the values are kept in a JSON file at
// the store's path instead, so runs on one data folder follow each other as the native ones do.
#include <emscripten/emscripten.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, flitter_storage_open, (), {
    Module.flitterStorageText = "";
    if (typeof ENVIRONMENT_IS_NODE !== "undefined" && ENVIRONMENT_IS_NODE) return 1;
    try {
        var storage = globalThis.localStorage;
        if (!storage) throw new Error("this browser has no local storage");
        storage.getItem("");
        return 0;
    } catch (e) {
        Module.flitterStorageText = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
        return -1 - lengthBytesUTF8(Module.flitterStorageText);
    }
});
EM_JS(int, flitter_storage_dump, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var items = {};
    try {
        var storage = globalThis.localStorage;
        for (var i = 0; i < storage.length; ++i) {
            var key = storage.key(i);
            if (key !== null && key.startsWith(p)) items[key.substring(p.length)] = storage.getItem(key);
        }
        Module.flitterStorageText = JSON.stringify(items);
        return lengthBytesUTF8(Module.flitterStorageText);
    } catch (e) {
        Module.flitterStorageText = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
        return -1 - lengthBytesUTF8(Module.flitterStorageText);
    }
});
EM_JS(void, flitter_storage_take, (char* buffer, int size), {
    stringToUTF8(Module.flitterStorageText, buffer, size + 1);
    Module.flitterStorageText = "";
});
EM_JS(int, flitter_storage_write, (const char* key, const char* value), {
    try {
        if (value)
            globalThis.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        else
            globalThis.localStorage.removeItem(UTF8ToString(key));
        return 0;
    } catch (e) {
        Module.flitterStorageText = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
        return lengthBytesUTF8(Module.flitterStorageText);
    }
});
// clang-format on

// The text the last call above left behind, `bytes` long.
std::string TakeText(int bytes) {
    std::string text(static_cast<std::size_t>(bytes), '\0');
    flitter_storage_take(text.data(), bytes);
    return text;
}

std::optional<int> ParseInt32(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < INT32_MIN ||
        value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// Takes the stored items into `values`, naming the ones that are not 32-bit integers.
void ReadItems(const nlohmann::json& items, PreferenceStore::Values& values, Log& log,
               const std::string& where) {
    if (!items.is_object()) return;
    std::string refused;
    int refusedCount = 0;
    for (const auto& [key, item] : items.items()) {
        std::optional<int> value;
        if (item.is_string())
            value = ParseInt32(item.get<std::string>());
        else if (item.is_number_integer() && item >= INT32_MIN && item <= INT32_MAX)
            value = item.get<int>();
        if (!value) {
            if (++refusedCount <= 10) refused += (refusedCount > 1 ? ", " : "") + key;
            continue;
        }
        values.insert_or_assign(key, *value);
    }
    if (refusedCount)
        log.Error("preference store " + where + ": " + std::to_string(refusedCount) +
                  " values are not 32-bit integers and were not read: " + refused +
                  (refusedCount > 10 ? ", ..." : ""));
}

class LocalStorage final : public PreferenceStore::Storage {
  public:
    LocalStorage(std::string prefix, Log& log) : prefix_(std::move(prefix)), log_(log) {}

    bool Set(std::string_view key, int value) override {
        return Write(key, std::to_string(value), "write");
    }
    bool Delete(std::string_view key) override { return Write(key, std::nullopt, "delete"); }

  private:
    bool Write(std::string_view key, const std::optional<std::string>& value, const char* what) {
        const std::string item = prefix_ + std::string(key);
        const int failed = flitter_storage_write(item.c_str(), value ? value->c_str() : nullptr);
        if (failed == 0) return true;
        log_.Error(std::string("preference store: ") + what + " \"" + std::string(key) +
                   "\" failed: " + TakeText(failed) + " (not saved)");
        return false;
    }

    std::string prefix_;
    Log& log_;
};

// The node stand-in: the values as one JSON object, replaced whole on each write.
class JsonFileStorage final : public PreferenceStore::Storage {
  public:
    JsonFileStorage(std::filesystem::path file, Log& log, PreferenceStore::Values& values)
        : file_(std::move(file)), log_(log), values_(values) {}

    // False when the file is there but cannot be taken as a store.
    bool Load(std::string& why) {
        std::error_code ec;
        if (!std::filesystem::exists(file_, ec)) return true;
        const SmallFile read = ReadSmallRegularFile(file_, 1u << 20);
        if (!read.ok()) {
            why = read.error;
            return false;
        }
        const auto items = nlohmann::json::parse(read.text, nullptr, false);
        if (!items.is_object()) {
            why = "not a JSON object";
            return false;
        }
        ReadItems(items, values_, log_, file_.string());
        return true;
    }

    // The store's own map holds the change already: it is written whole.
    bool Set(std::string_view key, int) override { return Flush("write", key); }
    bool Delete(std::string_view key) override { return Flush("delete", key); }

  private:
    bool Flush(const char* what, std::string_view key) {
        nlohmann::json items = nlohmann::json::object();
        for (const auto& [k, v] : values_) items[k] = std::to_string(v);
        const std::filesystem::path temp = file_.string() + ".new";
        {
            std::ofstream out(temp, std::ios::trunc);
            out << items.dump(1);
            out.flush();
            if (!out) return Failed(what, key, "cannot write " + temp.string());
        }
        std::error_code ec;
        std::filesystem::rename(temp, file_, ec);
        if (ec) return Failed(what, key, ec.message());
        return true;
    }

    bool Failed(const char* what, std::string_view key, const std::string& why) {
        log_.Error(std::string("preference store: ") + what + " \"" + std::string(key) +
                   "\" failed: " + why);
        return false;
    }

    std::filesystem::path file_;
    Log& log_;
    PreferenceStore::Values& values_;
};

}  // namespace

std::unique_ptr<PreferenceStore::Storage> PreferenceStore::OpenStorage(
    const std::filesystem::path& file, Log& log, Values& values) {
    const int opened = flitter_storage_open();
    if (opened == 1) {
        if (file.has_parent_path()) CreatePrivateFolders(file.parent_path());
        auto storage = std::make_unique<JsonFileStorage>(file, log, values);
        std::string why;
        if (storage->Load(why)) return storage;
        log.Error("preference store " + file.string() + " cannot be used (" + why +
                  "); values are kept in memory for this run only: progress cannot be saved");
        return nullptr;
    }
    if (opened < 0) {
        log.Error("preference store: the browser's local storage cannot be used (" +
                  TakeText(-1 - opened) +
                  "); values are kept in memory for this run only: progress cannot be saved");
        return nullptr;
    }
    const std::string prefix = file.string() + "#";
    const int bytes = flitter_storage_dump(prefix.c_str());
    if (bytes < 0) {
        log.Error("preference store: the browser's local storage cannot be read (" +
                  TakeText(-1 - bytes) +
                  "); values are kept in memory for this run only: progress cannot be saved");
        return nullptr;
    }
    ReadItems(nlohmann::json::parse(TakeText(bytes), nullptr, false), values, log,
              "in local storage (" + prefix + ")");
    return std::make_unique<LocalStorage>(prefix, log);
}

}  // namespace engine
