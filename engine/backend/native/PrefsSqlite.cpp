#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"

namespace engine {
namespace {

// Marks our own files, so a foreign SQLite database at the store's path is never taken for one.
constexpr int kApplicationId = 0x466C7472;  // "Fltr"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kOpenBusyTimeoutMs = 15000;
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL"
    " CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)) WITHOUT "
    "ROWID";

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Resets a cached statement whatever way the caller leaves, so the next use starts clean and
// no read transaction stays open behind it.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* stmt_;
};

int BindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The store's values in one SQLite file.
class SqliteStorage final : public PreferenceStore::Storage {
  public:
    // NoRoom: the disk (or the process's file size limit) has no room for the store yet; its
    // values, if any, are read, and each later write opens it again until one finds room.
    enum class OpenResult { Ok, Corrupt, Unavailable, ReadOnly, NoRoom };

    SqliteStorage(std::filesystem::path file, Log& log, PreferenceStore::Values& values)
        : file_(std::move(file)), log_(log), values_(values) {}

    OpenResult OpenFile(std::string& why);
    bool MoveAside(std::string& target);

    bool Set(std::string_view key, int value) override;
    bool Delete(std::string_view key) override;
    void Save() override;
    void Begin() override;
    bool Commit() override;

  private:
    struct DbClose {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    using Db = std::unique_ptr<sqlite3, DbClose>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    OpenResult OpenReadOnly(std::string& why);
    OpenResult WithoutRoom(std::string& why);
    // Opens a store that had no room at its start, without reading over this run's values.
    bool ReadyToWrite();
    bool PrepareStatements(std::string& why);
    bool LoadValues(std::string& why);
    void ResetStatements();
    bool Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    // Runs one statement; a failure's reason is kept before anything else can replace it.
    int Step(sqlite3_stmt* stmt);
    void RollBack();
    void Fail(std::string_view what, std::string_view key, std::string_view reason) const;

    std::filesystem::path file_;
    Log& log_;
    PreferenceStore::Values& values_;  // the store's: filled at open
    // Declared before the statements: they are finalized before the connection closes.
    Db db_;
    Stmt set_, delete_, begin_, commit_, rollback_;
    bool inBatch_ = false;    // a batch's transaction is open
    bool batchLost_ = false;  // a failure ended it before its commit
    bool reopening_ = false;  // this run's values are the store's: the file's are not read
    std::string failure_;     // why the last failed step failed
};

}  // namespace

std::unique_ptr<PreferenceStore::Storage> PreferenceStore::OpenStorage(
    const std::filesystem::path& file, Log& log, Values& values) {
    auto storage = std::make_unique<SqliteStorage>(file, log, values);
    std::string why;
    auto result = storage->OpenFile(why);
    if (result == SqliteStorage::OpenResult::Corrupt) {
        const std::string reason = why;
        std::string movedTo;
        if (storage->MoveAside(movedTo)) {
            log.Error("preference store " + file.string() + " is unusable (" + reason +
                      "); moved it to " + movedTo + " and started a fresh store");
            result = storage->OpenFile(why);
        } else {
            why = reason + "; it could not be moved aside";
        }
    }
    if (result == SqliteStorage::OpenResult::Ok) return storage;
    if (result == SqliteStorage::OpenResult::NoRoom) {
        // Not broken: the writes wait, as any write that found the disk full, for the room.
        log.Error("preference store " + file.string() + " " + why +
                  ": progress cannot be saved until there is room; each write tries again");
        return storage;
    }
    if (result == SqliteStorage::OpenResult::ReadOnly) {
        // Its values stay readable for this run; the connection is not needed any more.
        log.Error("preference store " + file.string() + " " + why +
                  ": its progress is shown, but progress cannot be saved in this run");
        return nullptr;
    }
    log.Error("preference store " + file.string() + " cannot be used (" + why +
              "); values are kept in memory for this run only: progress cannot be saved");
    return nullptr;
}

namespace {

// Runs one fixed statement and hands each row's first column to onRow.
template <class OnRow>
int Run(sqlite3* db, const char* sql, OnRow onRow) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (code != SQLITE_OK) return code;
    while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
        onRow(text ? reinterpret_cast<const char*>(text) : "", sqlite3_column_int64(stmt.get(), 0));
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int Run(sqlite3* db, const char* sql) {
    return Run(db, sql, [](const char*, sqlite3_int64) {});
}

// What marks a file as ours, read inside the caller's transaction.
struct Identity {
    sqlite3_int64 applicationId = 0, schemaVersion = 0, objects = 0;
    bool Fresh() const { return applicationId == 0 && schemaVersion == 0 && objects == 0; }
    bool Ours() const { return applicationId == kApplicationId && schemaVersion >= 1; }
    bool Newer() const { return Ours() && schemaVersion > kSchemaVersion; }
    std::string Describe() const {
        return "application id " + std::to_string(applicationId) + ", schema version " +
               std::to_string(schemaVersion);
    }
};

int ReadIdentity(sqlite3* db, Identity& id) {
    int code = Run(db, "PRAGMA application_id",
                   [&](const char*, sqlite3_int64 v) { id.applicationId = v; });
    if (code == SQLITE_OK)
        code = Run(db, "PRAGMA user_version",
                   [&](const char*, sqlite3_int64 v) { id.schemaVersion = v; });
    if (code == SQLITE_OK)
        code = Run(db, "SELECT count(*) FROM sqlite_master",
                   [&](const char*, sqlite3_int64 v) { id.objects = v; });
    return code;
}

bool CannotWrite(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR;
}

// Full disks, quotas and the file size limit: the store is sound, the room is missing.
bool LacksRoom(sqlite3* db, int code) {
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL) return true;
    if (primary != SQLITE_IOERR) return false;
    const int error = sqlite3_system_errno(db);
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// A path as an SQLite file: URI, so that read-only parameters can follow it.
std::string FileUri(const std::filesystem::path& file, const char* parameters) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 0xF];
        }
    }
    return uri + "?" + parameters;
}

}  // namespace

SqliteStorage::OpenResult SqliteStorage::OpenFile(std::string& why) {
    ResetStatements();
    db_.reset();
    std::error_code ec;
    if (file_.has_parent_path()) CreatePrivateFolders(file_.parent_path());
    // Made by us first, so the store and its journals (which copy its mode) are the user's alone.
    CreatePrivateFile(file_);

    sqlite3* raw = nullptr;
    const int openCode =
        sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
    if (openCode != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(openCode);
        db_.reset();
        const auto status = std::filesystem::symlink_status(file_, ec);
        if (std::filesystem::is_regular_file(status) && CannotWrite(openCode))
            return OpenReadOnly(why);
        // Something is in the way at the path (a directory, an unreadable file): move it aside.
        const bool occupied = std::filesystem::exists(status);
        return occupied || IsCorruption(openCode) ? OpenResult::Corrupt : OpenResult::Unavailable;
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    if (sqlite3_db_readonly(db_.get(), "main") == 1) {
        why = "is read-only";
        return OpenReadOnly(why);
    }
    // Another instance may be creating or writing the store: wait for it, longer than for a
    // single write, rather than take a busy store for a broken one.
    sqlite3_busy_timeout(db_.get(), kOpenBusyTimeoutMs);
    auto failed = [&](int code) {
        if (LacksRoom(db_.get(), code)) return WithoutRoom(why);
        why = sqlite3_errmsg(db_.get());
        if ((code & 0xff) == SQLITE_BUSY)
            why += " (held by another instance for more than " +
                   std::to_string(kOpenBusyTimeoutMs / 1000) + " s)";
        return IsCorruption(code) ? OpenResult::Corrupt : OpenResult::Unavailable;
    };

    // Checking and creating are one write transaction: no other instance can see the store
    // half made, and no two make it.
    int code = Run(db_.get(), "BEGIN IMMEDIATE");
    if (LacksRoom(db_.get(), code)) return WithoutRoom(why);
    if (CannotWrite(code)) {
        why = std::string("cannot be written (") + sqlite3_errmsg(db_.get()) + ")";
        return OpenReadOnly(why);
    }
    if (code != SQLITE_OK) return failed(code);
    auto abandon = [&](OpenResult result) {
        if (db_) Run(db_.get(), "ROLLBACK");
        return result;
    };

    std::string check;
    code = Run(db_.get(), "PRAGMA quick_check", [&](const char* text, sqlite3_int64) {
        if (!check.empty()) check += "; ";
        check += text;
    });
    if (code != SQLITE_OK) return abandon(failed(code));
    if (check != "ok") {
        why = "integrity check failed: " + check;
        return abandon(OpenResult::Corrupt);
    }
    Identity id;
    code = ReadIdentity(db_.get(), id);
    if (code != SQLITE_OK) return abandon(failed(code));
    if (id.Fresh()) {
        const std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId);
        const std::string version = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        code = Run(db_.get(), kCreateTable);
        if (code == SQLITE_OK) code = Run(db_.get(), stamp.c_str());
        if (code == SQLITE_OK) code = Run(db_.get(), version.c_str());
        if (code != SQLITE_OK) return abandon(failed(code));
    } else if (id.Newer()) {
        abandon(OpenResult::ReadOnly);
        why = "was written by a newer version (schema version " + std::to_string(id.schemaVersion) +
              ", this one knows " + std::to_string(kSchemaVersion) + ")";
        return OpenReadOnly(why);
    } else if (!id.Ours()) {
        why = "not a preference store (" + id.Describe() + ")";
        return abandon(OpenResult::Corrupt);
    }
    code = Run(db_.get(), "COMMIT");
    // Closing the connection rolls the transaction back, after its reason is read.
    if (LacksRoom(db_.get(), code)) return WithoutRoom(why);
    if (CannotWrite(code)) {
        abandon(OpenResult::ReadOnly);
        why = std::string("cannot be written (") + sqlite3_errmsg(db_.get()) + ")";
        return OpenReadOnly(why);
    }
    if (code != SQLITE_OK) return abandon(failed(code));

    std::string mode;
    code = Run(db_.get(), "PRAGMA journal_mode=WAL",
               [&](const char* text, sqlite3_int64) { mode = text; });
    if (code != SQLITE_OK || mode != "wal")
        log_.Warning("preference store " + file_.string() + " runs without a WAL journal (" +
                     (code == SQLITE_OK ? mode : std::string(sqlite3_errmsg(db_.get()))) + ")");
    code = Run(db_.get(), "PRAGMA synchronous=FULL");
    if (code != SQLITE_OK) return failed(code);
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    if (!PrepareStatements(why) || !LoadValues(why)) {
        // The first read of a journal in WAL mode makes its index, which needs room too.
        const int failure = sqlite3_extended_errcode(db_.get());
        return LacksRoom(db_.get(), failure) ? WithoutRoom(why) : OpenResult::Corrupt;
    }
    return OpenResult::Ok;
}

// What there is to read is shown meanwhile; nothing is moved or written.
SqliteStorage::OpenResult SqliteStorage::WithoutRoom(std::string& why) {
    why = std::string("cannot be written for lack of room (") + sqlite3_errmsg(db_.get());
    if (const int error = sqlite3_system_errno(db_.get()); error != 0)
        why += std::string(": ") + std::strerror(error);
    why += ")";
    ResetStatements();
    db_.reset();
    if (reopening_) return OpenResult::NoRoom;
    const OpenResult read = OpenReadOnly(why);
    ResetStatements();
    db_.reset();
    return read == OpenResult::ReadOnly ? OpenResult::NoRoom : read;
}

bool SqliteStorage::ReadyToWrite() {
    if (set_) return true;
    reopening_ = true;
    std::string why;
    const OpenResult result = OpenFile(why);
    reopening_ = false;
    if (result == OpenResult::Ok) {
        log_.Info("preference store " + file_.string() + " has room again");
        return true;
    }
    failure_ = why;
    ResetStatements();
    db_.reset();
    return false;
}

// The store's values without writing anything: read-only where the file or its folder cannot
// be written (an immutable read when not even the journal's index can be made there).
SqliteStorage::OpenResult SqliteStorage::OpenReadOnly(std::string& why) {
    ResetStatements();
    db_.reset();
    std::string problem;
    for (const char* parameters : {"mode=ro", "immutable=1"}) {
        sqlite3* raw = nullptr;
        const std::string uri = FileUri(file_, parameters);
        const int openCode =
            sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        db_.reset(raw);
        if (openCode != SQLITE_OK) {
            problem = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(openCode);
            continue;
        }
        sqlite3_extended_result_codes(db_.get(), 1);
        sqlite3_busy_timeout(db_.get(), kOpenBusyTimeoutMs);
        Identity id;
        int code = Run(db_.get(), "BEGIN");
        if (code == SQLITE_OK) code = ReadIdentity(db_.get(), id);
        if (code != SQLITE_OK) {
            problem = sqlite3_errmsg(db_.get());
            continue;
        }
        if (!id.Fresh() && !id.Ours()) {
            why += "; it is not a preference store (" + id.Describe() + ")";
            return OpenResult::Unavailable;
        }
        std::string loadProblem;
        const bool loaded = id.Fresh() || LoadValues(loadProblem);
        Run(db_.get(), "COMMIT");
        if (!loaded) {
            why += "; " + loadProblem;
            return OpenResult::Unavailable;
        }
        return OpenResult::ReadOnly;
    }
    why += "; it cannot be read either (" + problem + ")";
    return OpenResult::Unavailable;
}

bool SqliteStorage::PrepareStatements(std::string& why) {
    auto prepare = [&](Stmt& out, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int code =
            sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        if (code != SQLITE_OK) why = sqlite3_errmsg(db_.get());
        return code == SQLITE_OK;
    };
    return prepare(set_,
                   "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value") &&
           prepare(delete_, "DELETE FROM prefs WHERE key = ?1") &&
           prepare(begin_, "BEGIN IMMEDIATE") && prepare(commit_, "COMMIT") &&
           prepare(rollback_, "ROLLBACK");
}

bool SqliteStorage::LoadValues(std::string& why) {
    // Read all the same when reopening: a file that cannot be read is not taken for a store.
    PreferenceStore::Values scratch;
    PreferenceStore::Values& values = reopening_ ? scratch : values_;
    values.clear();
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM prefs", -1, &raw, nullptr);
    Stmt stmt(raw);
    std::string refused;
    int refusedCount = 0;
    if (code == SQLITE_OK) {
        while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            const int bytes = sqlite3_column_bytes(stmt.get(), 0);
            std::string key(text ? text : "", static_cast<std::size_t>(bytes));
            const int type = sqlite3_column_type(stmt.get(), 1);
            const sqlite3_int64 value = sqlite3_column_int64(stmt.get(), 1);
            if (type != SQLITE_INTEGER || value < INT32_MIN || value > INT32_MAX) {
                // Read as 0 it would silently lose what the value meant: named instead.
                if (++refusedCount <= 10) {
                    static constexpr const char* kTypes[] = {
                        "", "integer out of range", "real", "text", "blob", "null"};
                    refused += (refusedCount > 1 ? ", " : "") + key + " (" +
                               kTypes[type >= 1 && type <= 5 ? type : 0] + ")";
                }
                continue;
            }
            values.insert_or_assign(std::move(key), static_cast<int>(value));
        }
    }
    if (code == SQLITE_DONE) {
        if (refusedCount && !reopening_)
            log_.Error("preference store " + file_.string() + ": " + std::to_string(refusedCount) +
                       " values are not 32-bit integers and were not read: " + refused +
                       (refusedCount > 10 ? ", ..." : ""));
        return true;
    }
    why = sqlite3_errmsg(db_.get());
    values.clear();
    return false;
}

void SqliteStorage::ResetStatements() {
    for (Stmt* stmt : {&set_, &delete_, &begin_, &commit_, &rollback_}) stmt->reset();
}

bool SqliteStorage::MoveAside(std::string& target) {
    ResetStatements();
    db_.reset();
    const std::string base = file_.string() + ".corrupt-" + Timestamp();
    target = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file_, target, ec);
    if (ec) return false;
    // A journal left beside the old file would be replayed into the fresh one: it goes along.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path side = file_.string() + suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(side, ec))) continue;
        std::filesystem::rename(side, target + suffix, ec);
        if (ec) std::filesystem::remove(side, ec);
    }
    return true;
}

void SqliteStorage::Fail(std::string_view what, std::string_view key,
                         std::string_view reason) const {
    std::string line = "preference store: ";
    line += what;
    line += " \"";
    line += key;
    line += "\" failed: ";
    line += reason;
    log_.Error(line);
}

int SqliteStorage::Step(sqlite3_stmt* stmt) {
    StatementUse use(stmt);
    const int code = sqlite3_step(stmt);
    if (code != SQLITE_DONE && code != SQLITE_ROW) failure_ = sqlite3_errmsg(db_.get());
    return code;
}

void SqliteStorage::RollBack() {
    // Its own complaint, if any, says nothing the failure before it has not said.
    if (!sqlite3_get_autocommit(db_.get())) {
        StatementUse use(rollback_.get());
        sqlite3_step(rollback_.get());
    }
}

// One write in its own transaction, or in the batch's. BEGIN IMMEDIATE takes the write lock up
// front (waiting under the busy timeout), so a second process never makes the write fail
// half-way.
bool SqliteStorage::Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    if (!stmt || !begin_) {
        Fail(what, key, sqlite3_errstr(SQLITE_MISUSE));
        return false;
    }
    if (inBatch_) {
        if (Step(stmt) == SQLITE_DONE) return true;
        Fail(what, key, failure_);
        // Some failures end the transaction: the batch's earlier writes went with it.
        if (sqlite3_get_autocommit(db_.get())) {
            inBatch_ = false;
            batchLost_ = true;
            log_.Error("preference store: the writes before it in the same batch were not saved");
        }
        return false;
    }
    if (Step(begin_.get()) != SQLITE_DONE) {
        Fail(what, key, failure_);
        return false;
    }
    if (Step(stmt) == SQLITE_DONE && Step(commit_.get()) == SQLITE_DONE) return true;
    Fail(what, key, failure_);
    RollBack();
    return false;
}

bool SqliteStorage::Set(std::string_view key, int value) {
    if (!ReadyToWrite()) {
        Fail("write", key, failure_);
        return false;
    }
    if (BindKey(set_.get(), key) != SQLITE_OK ||
        sqlite3_bind_int64(set_.get(), 2, value) != SQLITE_OK) {
        Fail("write", key, sqlite3_errstr(SQLITE_NOMEM));
        sqlite3_clear_bindings(set_.get());
        return false;
    }
    return Write(set_.get(), "write", key);
}

bool SqliteStorage::Delete(std::string_view key) {
    if (!ReadyToWrite()) {
        Fail("delete", key, failure_);
        return false;
    }
    if (BindKey(delete_.get(), key) != SQLITE_OK) {
        Fail("delete", key, sqlite3_errstr(SQLITE_NOMEM));
        sqlite3_clear_bindings(delete_.get());
        return false;
    }
    return Write(delete_.get(), "delete", key);
}

void SqliteStorage::Begin() {
    if (inBatch_) return;
    batchLost_ = false;
    if (!ReadyToWrite()) return;
    // Without the transaction each write still goes on its own.
    if (Step(begin_.get()) == SQLITE_DONE)
        inBatch_ = true;
    else
        Fail("begin", "a batch of writes", failure_);
}

bool SqliteStorage::Commit() {
    if (!std::exchange(inBatch_, false)) return !std::exchange(batchLost_, false);
    if (Step(commit_.get()) == SQLITE_DONE) return true;
    Fail("commit", "a batch of writes", failure_);
    RollBack();
    return false;
}

void SqliteStorage::Save() {
    if (!db_) return;
    int logFrames = 0, checkpointed = 0;
    const int code = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                               &logFrames, &checkpointed);
    // A busy checkpoint loses nothing: every write is already committed to the journal.
    if (code != SQLITE_OK && (code & 0xff) != SQLITE_BUSY)
        log_.Warning(std::string("preference store: checkpoint failed: ") +
                     sqlite3_errmsg(db_.get()));
}

}  // namespace engine
