#include "engine/Prefs.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Text.h"

namespace engine {

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log& log)
    : file_(file), log_(log), wantsFile_(!file.empty() && file != ":memory:") {
    if (wantsFile_) storage_ = OpenStorage(file_, log_, values_);
}

PreferenceStore::~PreferenceStore() = default;

int PreferenceStore::GetInt(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    // Keys are text: bytes that are not UTF-8 would make every later reader of the store fail.
    if (!IsValidUtf8(key)) {
        log_.Error("preference store: a key that is not UTF-8 was refused: " + std::string(key));
        return false;
    }
    if (const auto found = values_.find(key); found != values_.end())
        found->second = value;
    else
        values_.emplace(key, value);
    if (!wantsFile_) return true;
    if (!storage_) return false;  // told once at open: this run keeps values in memory only
    return storage_->Set(key, value);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    if (!wantsFile_) return true;
    if (!storage_) return false;  // told once at open: this run keeps values in memory only
    return storage_->Delete(key);
}

void PreferenceStore::Save() {
    if (batches_ > 0)
        saveWanted_ = true;
    else if (storage_)
        storage_->Save();
}

PreferenceStore::Batch::Batch(PreferenceStore& store) : store_(store) {
    if (store_.batches_++ == 0 && store_.storage_) store_.storage_->Begin();
}

PreferenceStore::Batch::~Batch() {
    if (--store_.batches_ > 0) return;
    if (store_.storage_) store_.storage_->Commit();
    if (std::exchange(store_.saveWanted_, false)) store_.Save();
}

bool PreferenceStore::Persistent() const {
    return storage_ != nullptr;
}

std::vector<std::pair<std::string, int>> PreferenceStore::All() const {
    return {values_.begin(), values_.end()};
}

}  // namespace engine
