#include "engine/Prefs.h"

#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Text.h"

namespace engine {

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log& log)
    : file_(file), log_(log), wantsFile_(!file.empty() && file != ":memory:") {
    if (wantsFile_) storage_ = OpenStorage(file_, log_, values_);
    if (storage_) storage_->FollowOthers([this] { OthersWrote(); });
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
    return Stored(key, storage_ && storage_->Set(key, value));
}

bool PreferenceStore::Stored(std::string_view key, bool stored) {
    // Without a storage the failure was told once at open: this run keeps values in memory.
    if (!stored) {
        unsaved_.emplace(key);
        return false;
    }
    if (const auto found = unsaved_.find(key); found != unsaved_.end()) unsaved_.erase(found);
    // Stored for now: the batch's commit decides.
    if (batches_ > 0) batched_.emplace(key);
    // The storage works: what it refused before is tried again with it.
    if (!unsaved_.empty() && !retrying_) RetryUnsaved();
    return true;
}

bool PreferenceStore::RetryUnsaved() {
    if (!storage_ || unsaved_.empty()) return unsaved_.empty();
    retrying_ = true;
    const std::vector<std::string> keys(unsaved_.begin(), unsaved_.end());
    for (const std::string& key : keys) {
        const auto value = values_.find(key);
        // A key deleted meanwhile is not stored, nor wanted.
        const bool stored =
            value == values_.end() ? storage_->Delete(key) : storage_->Set(key, value->second);
        if (stored) {
            unsaved_.erase(key);
            if (batches_ > 0) batched_.insert(key);
        } else {
            break;  // the storage still refuses: the rest waits for the next try
        }
    }
    retrying_ = false;
    return unsaved_.empty();
}

void PreferenceStore::OthersWrote() {
    ++changesFromOthers_;
    if (!unsaved_.empty() && !retrying_ && batches_ == 0) RetryUnsaved();
}

void PreferenceStore::MergeAs(std::string_view key, Merge how) {
    if (storage_) storage_->MergeAs(key, how);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    if (!wantsFile_) return true;
    return Stored(key, storage_ && storage_->Delete(key));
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
    const auto batched = std::exchange(store_.batched_, {});
    // What the failed commit took with it waits, as any refused write, for the next try.
    if (store_.storage_ && !store_.storage_->Commit())
        store_.unsaved_.insert(batched.begin(), batched.end());
    if (std::exchange(store_.saveWanted_, false)) store_.Save();
}

bool PreferenceStore::Persistent() const {
    return storage_ != nullptr;
}

std::vector<std::pair<std::string, int>> PreferenceStore::All() const {
    return {values_.begin(), values_.end()};
}

}  // namespace engine
