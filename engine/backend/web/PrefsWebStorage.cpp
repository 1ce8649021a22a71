// The preference store's storage in the browser: its local storage (Web Storage), written
// synchronously on every SetInt. Each value is one item, "<store path>#<key>" -> decimal text, so
// the origin's storage can hold more than one store and every write is one item alone.
// A full quota or storage the browser blocks (private modes, site settings) reports the write
// as not saved, as a read-only store does natively.
//
// Other tabs of the page write the same items. Their writes reach this copy as the browser's
// storage events tell of them, and a write here first looks at the item: when another tab
// changed it since this copy last saw it, the two changes are merged by the key's rule (the
// higher level stays; both tabs' spent and earned counts count). The items stay as they were,
// so a build that does not merge reads them as before.
//
// Under node (flitter-run.js) there is no local storage: the values are kept in a JSON file at
// the store's path instead, so runs on one data folder follow each other as the native ones do.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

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
// Another tab's change to the local storage calls flitter_storage_changed(storage): any change,
// as one may have made room; the keys of `prefix` it changed wait in a list that
// flitter_storage_changes takes.
EM_JS(void, flitter_storage_follow, (const char* prefix, void* storage), {
    var p = UTF8ToString(prefix);
    Module.flitterStorageFollowers = Module.flitterStorageFollowers || {};
    var follower = { pending: [] };
    follower.listener = function(e) {
        if (e.storageArea !== globalThis.localStorage) return;
        // A cleared storage (key null) takes nothing away from this copy: it writes again.
        if (e.key !== null && e.key.startsWith(p)) follower.pending.push(e.key.substring(p.length));
        _flitter_storage_changed(storage);
    };
    Module.flitterStorageFollowers[storage] = follower;
    globalThis.addEventListener("storage", follower.listener);
});
EM_JS(void, flitter_storage_unfollow, (void* storage), {
    var follower = Module.flitterStorageFollowers && Module.flitterStorageFollowers[storage];
    if (!follower) return;
    globalThis.removeEventListener("storage", follower.listener);
    delete Module.flitterStorageFollowers[storage];
});
EM_JS(int, flitter_storage_changes, (void* storage), {
    var follower = Module.flitterStorageFollowers[storage];
    Module.flitterStorageText = JSON.stringify(follower.pending);
    follower.pending = [];
    return lengthBytesUTF8(Module.flitterStorageText);
});
// The item's text now; -1 when there is none, -2 when it cannot be read.
EM_JS(int, flitter_storage_read, (const char* key), {
    try {
        var value = globalThis.localStorage.getItem(UTF8ToString(key));
        if (value === null) return -1;
        Module.flitterStorageText = value;
        return lengthBytesUTF8(value);
    } catch (e) {
        return -2;
    }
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
    using Merge = PreferenceStore::Merge;

    LocalStorage(std::string prefix, Log& log, PreferenceStore::Values& values)
        : prefix_(std::move(prefix)), log_(log), values_(values), seen_(values) {
        flitter_storage_follow(prefix_.c_str(), this);
    }
    ~LocalStorage() override { flitter_storage_unfollow(this); }
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    bool Set(std::string_view key, int value) override {
        const int merged = MergedWithStored(key, value);
        if (!Write(key, std::to_string(merged), "write")) return false;
        seen_.insert_or_assign(std::string(key), merged);
        if (merged != value) values_.insert_or_assign(std::string(key), merged);
        return true;
    }
    bool Delete(std::string_view key) override {
        if (!Write(key, std::nullopt, "delete")) return false;
        if (const auto found = seen_.find(key); found != seen_.end()) seen_.erase(found);
        return true;
    }
    void MergeAs(std::string_view key, Merge how) override {
        merges_.insert_or_assign(std::string(key), how);
    }
    void FollowOthers(std::function<void()> told) override { told_ = std::move(told); }

    // The changes other tabs made, taken into the memory copy; then the store is told. Each
    // item is read as it is now: an event may come after this copy has already merged the
    // change it tells of.
    void TakeChanges() {
        Take(nlohmann::json::parse(TakeText(flitter_storage_changes(this)), nullptr, false));
        if (told_) told_();
    }

  private:
    void Take(const nlohmann::json& keys) {
        if (!keys.is_array()) return;
        for (const auto& name : keys) {
            if (!name.is_string()) continue;
            const std::string key = name.get<std::string>();
            const std::string item = prefix_ + key;
            const int bytes = flitter_storage_read(item.c_str());
            // Taken away there: this copy keeps its value, and writes it with its next change.
            if (bytes == -1) {
                if (const auto found = seen_.find(key); found != seen_.end()) seen_.erase(found);
                continue;
            }
            if (bytes < 0) continue;
            const std::optional<int> theirs = ParseInt32(TakeText(bytes));
            if (!theirs) {
                log_.Error("preference store: another tab stored \"" + key +
                           "\" as a value that is not a 32-bit integer; it was not read");
                continue;
            }
            if (const auto seen = seen_.find(key); seen != seen_.end() && seen->second == *theirs)
                continue;
            const auto mine = values_.find(key);
            const int merged =
                mine == values_.end() ? *theirs : Merged(key, *theirs, mine->second, false);
            values_.insert_or_assign(key, merged);
            seen_.insert_or_assign(key, *theirs);
        }
    }

    Merge RuleOf(std::string_view key) const {
        const auto found = merges_.find(key);
        return found == merges_.end() ? Merge::Latest : found->second;
    }

    // This copy's value met with another tab's, by the key's rule. This copy's own change is what
    // lies between `mine` and the value it last saw stored; for the latest write, `mineIsNewer`
    // says which of the two came last.
    int Merged(std::string_view key, int theirs, int mine, bool mineIsNewer) const {
        const auto seen = seen_.find(key);
        switch (RuleOf(key)) {
            case Merge::Latest:
                break;
            case Merge::Highest:
                return std::max(theirs, mine);
            case Merge::Count: {
                // Never seen stored: both copies first started at once, with the same values.
                if (seen == seen_.end()) break;
                const std::int64_t sum = std::int64_t{theirs} + mine - seen->second;
                return static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
            }
        }
        return mineIsNewer ? mine : theirs;
    }

    // The value to write for this copy's `value`: itself, unless another tab changed the item
    // since this copy saw it (its storage event may not have come yet).
    int MergedWithStored(std::string_view key, int value) const {
        const std::string item = prefix_ + std::string(key);
        const int bytes = flitter_storage_read(item.c_str());
        if (bytes < 0) return value;
        const std::optional<int> stored = ParseInt32(TakeText(bytes));
        if (!stored) return value;
        if (const auto seen = seen_.find(key); seen != seen_.end() && seen->second == *stored)
            return value;
        return Merged(key, *stored, value, true);
    }

    bool Write(std::string_view key, const std::optional<std::string>& value, const char* what) {
        const std::string item = prefix_ + std::string(key);
        const int failed = flitter_storage_write(item.c_str(), value ? value->c_str() : nullptr);
        if (failed == 0) {
            if (std::exchange(failing_, false))
                log_.Info("preference store: writes reach the browser's local storage again");
            return true;
        }
        const std::string why = TakeText(failed);
        // Said once while the storage refuses: the store tries again every few seconds.
        if (!std::exchange(failing_, true))
            log_.Error(std::string("preference store: ") + what + " \"" + std::string(key) +
                       "\" failed: " + why + " (not saved)");
        return false;
    }

    std::string prefix_;
    Log& log_;
    PreferenceStore::Values& values_;
    // What this copy last saw stored, by key: its own writes and the other tabs' it was told of.
    std::map<std::string, int, std::less<>> seen_;
    std::map<std::string, Merge, std::less<>> merges_;
    std::function<void()> told_;
    bool failing_ = false;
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
    return std::make_unique<LocalStorage>(prefix, log, values);
}

}  // namespace engine

// Called by the page's script when another tab changed an item of the store `storage`.
extern "C" EMSCRIPTEN_KEEPALIVE void flitter_storage_changed(void* storage) {
    static_cast<engine::LocalStorage*>(storage)->TakeChanges();
}
