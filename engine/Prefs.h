#pragma once
// Key-value preference store: 32-bit integers under case-sensitive keys, kept in one SQLite file
// (in the browser: its local storage, backend/web/PrefsWebStorage.cpp). The values are read once at
// open and then served from memory, so a frame never touches the disk. Every write is its own
// committed transaction (WAL journal, full sync), so a crash loses nothing that SetInt already
// returned true from. Opening checks and creates the store in one write transaction, waiting for
// another instance that holds it. A file that is not a usable store is moved aside and a fresh
// store started; a store that cannot be written, or that a newer version wrote, is read and left as
// it is, and every write then reports that it was not saved; one without room for its writes (a
// full disk) is read and left as it is too, and each write opens it again until one finds room.
// The store itself never throws and never crashes the game. Writes made together (the start-up
// defaults) can share one transaction and its one sync: PreferenceStore::Batch.
//
// The memory copy belongs to this handle: another handle's (or process's) later writes to the
// same file show here only after a reopen. One store per file per run. In the browser, where
// several tabs share one storage, the copy follows the other tabs' writes as they are told of,
// and each key's Merge says how another tab's change meets this one's.
//
// A write that does not reach the storage is kept in memory and tried again (RetryUnsaved, with
// every later write, and whenever another copy wrote to the shared storage, which may have made
// room); Unsaved() tells the game, which says so on screen. A batch whose commit fails leaves
// its writes unsaved the same way.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Log;

class PreferenceStore {
  public:
    // An empty path or ":memory:" gives an in-memory store (tests, fallbacks).
    PreferenceStore(const std::filesystem::path& file, Log& log);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key) const;  // absent reads 0
    // False when it should have reached the file and did not (the failure is logged); the
    // value is kept for this run then. A key that is not UTF-8 is refused (false, not kept).
    bool SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    // Writes are durable already; this folds the journal into the main file.
    void Save();
    std::vector<std::pair<std::string, int>> All() const;  // sorted by key

    // How a key's value meets another copy's change to it (another tab's): the latest write
    // wins; the highest value wins (progress that only moves on); or both copies' changes
    // count (a count spent or earned in one tab and in another). Latest unless told.
    enum class Merge { Latest, Highest, Count };
    void MergeAs(std::string_view key, Merge how);

    // True while a value written is not in the storage: its write failed, or there is no
    // storage to write to. The value is kept for the run.
    bool Unsaved() const { return !unsaved_.empty(); }
    // Tries the writes that did not reach the storage again; true when none is left.
    bool RetryUnsaved();
    // Counts the times another copy's writes to the shared storage (another tab's) were taken
    // into this one: what follows a value's effect (a volume) looks again when it moves.
    unsigned ChangesFromOthers() const { return changesFromOthers_; }
    const std::filesystem::path& File() const { return file_; }
    // False when writes do not reach the file: it could not be used at all (values in memory
    // only), or it can only be read (read-only file or folder, a store of a newer version). A
    // store waiting for room is persistent: its writes reach the file once there is room.
    bool Persistent() const;

    // While one lives, writes reach the file in one transaction, committed (durably, with one
    // sync) when the outermost Batch ends, and a Save asked for meanwhile runs then; until that
    // end a crash loses them all. It holds the file's write lock, so keep it short. A write that
    // fails inside it reports so as any other; a commit that fails is logged, and its writes
    // are then unsaved, tried again as any refused write.
    class Batch {
      public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PreferenceStore& store_;
    };

    using Values = std::map<std::string, int, std::less<>>;

    // Where the values are kept. Each write reports whether it reached the storage (a failure
    // is logged there).
    class Storage {
      public:
        virtual ~Storage() = default;
        virtual bool Set(std::string_view key, int value) = 0;
        virtual bool Delete(std::string_view key) = 0;
        virtual void Save() {}
        // The writes between them in one transaction; a storage whose every write is cheap
        // needs neither. Commit is false when the writes since Begin did not all stay (the
        // commit failed, or a failure ended the transaction before it).
        virtual void Begin() {}
        virtual bool Commit() { return true; }
        // Only a storage that other copies write to meanwhile needs to know.
        virtual void MergeAs(std::string_view /*key*/, Merge /*how*/) {}
        // Such a storage calls `told` after another copy wrote to it (its changes are in the
        // values by then).
        virtual void FollowOthers(std::function<void()> /*told*/) {}
    };

  private:
    // The platform's storage for `file`, its values read into `values`; null when writes
    // cannot reach it (it could not be used, or can only be read), which it has logged.
    static std::unique_ptr<Storage> OpenStorage(const std::filesystem::path& file, Log& log,
                                                Values& values);

    std::filesystem::path file_;
    Log& log_;
    bool wantsFile_;
    Values values_;
    std::unique_ptr<Storage> storage_;
    // Keeps the outcome of a write of `key` and, once the storage takes writes again, retries
    // the ones it refused; returns `stored`.
    bool Stored(std::string_view key, bool stored);

    // Another copy wrote to the storage: there may be room for what it refused.
    void OthersWrote();

    std::set<std::string, std::less<>> unsaved_;  // keys whose value is not in the storage
    std::set<std::string, std::less<>> batched_;  // keys stored inside the open batch
    unsigned changesFromOthers_ = 0;
    bool retrying_ = false;
    int batches_ = 0;          // Batches alive
    bool saveWanted_ = false;  // a Save asked for inside one
};

}  // namespace engine
