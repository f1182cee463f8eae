/*
 * Holds integer settings in three maps: the values last loaded or saved, the pending writes and
 * the pending deletions. Reads consult the pending maps first, so a change shows at once, while
 * only save() carries changes to SQLite and then folds them into the loaded values. The
 * constructor opens the file and ends in normal use, in read-only use, or with a fresh store after
 * the refused file was renamed. A store with no path works on the maps alone. One instance can be
 * registered as the current one through a plain pointer that does not own it.
 */
#include "platform/store/settings_store.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace ys {

namespace {
SettingsStore* g_current = nullptr;

// Without a running engine there is no transcript, so the entry is dropped and the store still
// works.
void record(nlohmann::json fields) {
  if (Engine::hasCurrent()) Engine::current().transcript().record("store", std::move(fields));
}
}  // namespace

// Closes the handle when the store lets go of it. SQLite refuses to close a connection that still
// has unfinalized statements, so the methods here finalize theirs first.
struct SettingsStore::Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close(db);
  }
};

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  // The error is not checked here: if the folder is still missing, opening the file fails and
  // reports it.
  if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path(), ec);
  Opened opened = openFile();
  if (opened == Opened::Unavailable) {
    // Not corrupt, only not writable here: read what it holds, and say that saving will fail.
    db_.reset();
    // From here on save() returns false, while setInt() and deleteKey() still change what this run
    // reads.
    readOnly_ = true;
    if (loadReadOnly())
      log::error("settings store '{}' cannot be written; progress is read but changes will not be saved",
                 file_.string());
    else
      log::error("settings store '{}' cannot be opened; the game runs with an empty store that is not saved",
                 file_.string());
    return;
  }
  if (opened == Opened::NotADatabase) {
    // The file is not a store we can read: keep it aside and start empty.
    db_.reset();
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + std::to_string(stamp);
    // Two files set aside in the same second would share a name. With stamp 500 the names tried
    // are ".corrupt-500", ".corrupt-500-1", ".corrupt-500-2" and so on, until one is free.
    for (int i = 1; std::filesystem::exists(aside); ++i) {
      aside = file_;
      aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
    }
    std::filesystem::rename(file_, aside, ec);
    // SQLite finds these side files by the database's name. Left behind, they would be taken as
    // belonging to the new database created at the same path.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::filesystem::path side = file_;
      side += suffix;
      if (std::filesystem::exists(side)) {
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        std::filesystem::rename(side, sideAside, ec);
      }
    }
    if (ec) {
      log::error(
          "settings store '{}' could not be moved aside: {}; the game runs with an empty store that is not saved",
          file_.string(), ec.message());
      // An empty path with no open database makes this an in-memory store, so later saves do not
      // touch the file that could not be moved.
      file_.clear();
      values_.clear();
      return;
    }
    movedAside_ = aside;
    log::error("settings store '{}' is corrupt or not a database; kept as '{}', starting with an empty store",
               file_.string(), aside.string());
    values_.clear();
    if (openFile() != Opened::Ok) {
      log::error("settings store '{}' cannot be created; changes will not be saved", file_.string());
      db_.reset();
      readOnly_ = true;
    }
  }
}

// Unregisters itself so that current() throws instead of returning a dead object. Pending changes
// are not written here; save() has to be called before.
SettingsStore::~SettingsStore() {
  if (g_current == this) g_current = nullptr;
}

namespace {
bool corruptCode(int rc) {
  // Extended result codes keep the primary code in the low byte: 267, a kind of SQLITE_CORRUPT,
  // masks to 11, which is SQLITE_CORRUPT itself.
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}
}  // namespace

// Rows are gathered in a local map and moved into values_ only after the last one was read, so a
// failure midway leaves values_ as it was. The kind of failure steers the constructor: a
// corruption code gets the file moved aside, while any other, such as a lock or a missing
// permission, leaves it in place.
SettingsStore::Opened SettingsStore::openFile() {
  // Made before the open because SQLite may hand back a handle even when opening fails; Db then
  // closes it.
  db_ = std::make_unique<Db>();
  auto failed = [&](int rc, const char* what) {
    log::error("settings store '{}': {}", file_.string(), what);
    return corruptCode(rc) ? Opened::NotADatabase : Opened::Unavailable;
  };
  if (sqlite3_open_v2(file_.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return failed(db_->db ? sqlite3_extended_errcode(db_->db) : SQLITE_CANTOPEN,
                  db_->db ? sqlite3_errmsg(db_->db) : "cannot open");
  // Waits up to two seconds for another connection's lock before giving up as busy.
  sqlite3_busy_timeout(db_->db, 2000);
  // SQLite reads the file lazily, so a file that is not a database usually shows itself here and
  // not at the open. FULL syncs the log at each commit, and STRICT rejects values that are not
  // integers.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) STRICT, WITHOUT ROWID;";
  if (int rc = sqlite3_exec(db_->db, setup, nullptr, nullptr, nullptr); rc != SQLITE_OK)
    return failed(sqlite3_extended_errcode(db_->db), sqlite3_errmsg(db_->db));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_->db, "SELECT key, value FROM settings", -1, &st, nullptr) != SQLITE_OK)
    return failed(sqlite3_extended_errcode(db_->db), sqlite3_errmsg(db_->db));
  std::map<std::string, int, std::less<>> loaded;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    loaded[k ? reinterpret_cast<const char*>(k) : ""] = static_cast<int>(sqlite3_column_int64(st, 1));
  }
  sqlite3_finalize(st);
  // The loop also ends on an error, so only SQLITE_DONE proves that all rows were read.
  if (rc != SQLITE_DONE) return failed(sqlite3_extended_errcode(db_->db), sqlite3_errmsg(db_->db));
  values_ = std::move(loaded);
  return Opened::Ok;
}

// Uses a connection of its own that closes on return, so db_ stays null. The result only chooses
// which message the constructor logs.
bool SettingsStore::loadReadOnly() {
  if (!std::filesystem::exists(file_)) return false;
  Db ro;
  // Immutable: no journal or WAL side files, which a read-only folder could not hold.
  std::string uri = "file:" + file_.string() + "?immutable=1";
  if (sqlite3_open_v2(uri.c_str(), &ro.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(ro.db, "SELECT key, value FROM settings", -1, &st, nullptr) != SQLITE_OK) return false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    values_[k ? reinterpret_cast<const char*>(k) : ""] = static_cast<int>(sqlite3_column_int64(st, 1));
  }
  sqlite3_finalize(st);
  return true;
}

// Pending changes win over loaded values. With 3 on disk, setInt(key, 5) makes this return 5, and
// deleteKey(key) makes it return the fallback, although values_ holds 3 until the next save.
int SettingsStore::getInt(std::string_view key, int fallback) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (deleted_.count(key)) return fallback;
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
  pending_[std::string(key)] = value;
  // A key is in pending_ or in deleted_, not in both; deleteKey() does the reverse. The order in
  // which save() applies the two maps therefore does not matter.
  deleted_.erase(std::string(key));
  record({{"key", std::string(key)}, {"value", value}});
}

bool SettingsStore::hasKey(std::string_view key) const {
  if (pending_.count(key)) return true;
  if (deleted_.count(key)) return false;
  return values_.count(key) > 0;
}

void SettingsStore::deleteKey(std::string_view key) {
  pending_.erase(std::string(key));
  // Only the key's presence counts; the stored true is not read.
  deleted_[std::string(key)] = true;
}

bool SettingsStore::save() {
  // A store that has a path but no open database must fail here, or it would pass for an in-memory
  // one below.
  if (readOnly_ || (!file_.empty() && (!db_ || !db_->db))) {
    log::error("settings store '{}' cannot be written; the changes are kept for this run only", file_.string());
    return false;
  }
  if (!db_ || !db_->db) {
    // In memory only (tests).
    for (auto& [k, v] : pending_) values_[k] = v;
    for (auto& [k, d] : deleted_) values_.erase(k);
    pending_.clear();
    deleted_.clear();
    record({{"save", true}});
    return true;
  }
  sqlite3* db = db_->db;
  auto fail = [&](const char* what) {
    // The message is logged before the rollback, which would replace it with its own result.
    log::error("settings store '{}': save failed ({}): {}", file_.string(), what, sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // Takes the write lock at once, so a wait for another writer happens here and not at the first
  // changed row.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
  sqlite3_stmt* up = nullptr;
  sqlite3_stmt* del = nullptr;
  if (sqlite3_prepare_v2(
          db, "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value", -1,
          &up, nullptr) != SQLITE_OK)
    return fail("prepare");
  if (sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1", -1, &del, nullptr) != SQLITE_OK) {
    sqlite3_finalize(up);
    return fail("prepare");
  }
  bool ok = true;
  for (auto& [k, v] : pending_) {
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(up);
    sqlite3_bind_text(up, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(up, 2, v);
    if (sqlite3_step(up) != SQLITE_DONE) ok = false;
  }
  for (auto& [k, d] : deleted_) {
    sqlite3_reset(del);
    sqlite3_bind_text(del, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(del) != SQLITE_DONE) ok = false;
  }
  sqlite3_finalize(up);
  sqlite3_finalize(del);
  // Failures are only noted in the loops, so both statements are finalized on a single path before
  // the rollback.
  if (!ok) return fail("write");
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
  // Memory follows only after the commit succeeded. On an earlier return the pending maps are
  // untouched, and the next save() tries the same changes again.
  for (auto& [k, v] : pending_) values_[k] = v;
  for (auto& [k, d] : deleted_) values_.erase(k);
  pending_.clear();
  deleted_.clear();
  record({{"save", true}});  // what the disk now holds
  return true;
}

SettingsStore& SettingsStore::current() {
  if (!g_current) throw std::logic_error("no settings store is open");
  return *g_current;
}
bool SettingsStore::hasCurrent() { return g_current != nullptr; }
void SettingsStore::setCurrent(SettingsStore* s) { g_current = s; }

}  // namespace ys
