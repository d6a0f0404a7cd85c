#include "platform/store/prefs_store.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <chrono>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/store/sqlite_db.h"

namespace sky {
namespace {

using store_internal::BindText;
using store_internal::Database;
using store_internal::StatementUse;

// One row per key. `value` has no declared type, so SQLite keeps exactly the
// storage class we bind (no affinity turning "1" into 1); `type` ('int',
// 'float' or 'string') says which getter may read it. No CHECK on `type`: with
// one, every upsert opens a statement journal and a set costs about a third more.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value"
    ") WITHOUT ROWID;";

enum Statement { kGet, kHas, kSet, kDelete, kDeleteAll, kType };

// A value set but not yet on disk (the file was locked or full): reads see
// it, and it is written with the next successful transaction.
struct Unsaved {
  const char* type;  // "int", "float", "string"; null: deleted
  sqlite3_int64 i = 0;
  double f = 0;
  std::string s;
};

// How long a write may wait for another connection's lock while the store is
// healthy; once a write has failed, retries never wait, so that a locked file
// costs the frame loop at most this much in all, not this much per key.
constexpr int kWriteWaitMs = 100;
// Failed writes are tried again this often (from the frame loop and on every set).
constexpr std::chrono::milliseconds kRetryInterval{500};
// A file that could not be opened is tried again this often: opening costs
// more than a write, and a second program's lock is usually long.
constexpr std::chrono::milliseconds kReconnectInterval{2000};

struct State {
  std::mutex mutex;
  std::map<std::string, Unsaved> unsaved;
  bool deleteAllUnsaved = false;
  int batchDepth = 0;
  bool failing = false;
  std::chrono::steady_clock::time_point nextRetry{};
  std::chrono::steady_clock::time_point nextReconnect{};
  Database db{{"PrefsStore",
               "prefs",
               kSchema,
               {
                   "SELECT value FROM prefs WHERE key = ?1 AND type = ?2",
                   "SELECT 1 FROM prefs WHERE key = ?1",
                   "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3)"
                   " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                   "DELETE FROM prefs WHERE key = ?1",
                   "DELETE FROM prefs",
                   "SELECT type FROM prefs WHERE key = ?1",
               },
               /*fullSync=*/true}};
};

State& S() {
  static State s;
  return s;
}

// Callers hold the lock. Used before Open: an in-memory database, said once.
Database& Db() {
  Database& db = S().db;
  if (!db.isOpen()) {
    log::Warn("PrefsStore: used before Open; values live in memory only and are not saved");
    db.OpenMemory();
  }
  return db;
}

std::string Where(Database& db) { return db.path().empty() ? std::string("in-memory store") : db.path(); }

// A stored value of the wrong storage class or range only happens when the
// file was edited by hand or by a broken build: say where, use the default.
template <class T>
T BadValue(Database& db, const std::string& key, const char* what, const T& def) {
  log::Warn("PrefsStore: ", Where(db), ": value of \"", key, "\" ", what, "; using the default");
  return def;
}

void BindKeyType(sqlite3_stmt* s, const std::string& key, const char* type) {
  BindText(s, 1, key);
  sqlite3_bind_text(s, 2, type, -1, SQLITE_STATIC);
}

// Steps the typed lookup; true with the value in column 0 when the key holds that type.
bool Find(Database& db, sqlite3_stmt* s, const char* op, const std::string& key, const char* type) {
  BindKeyType(s, key, type);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) db.ReportFailure(op, key, rc);
  return false;
}

// The unsaved value of `key`, if any; `hidden` when a DeleteAll not yet on
// disk hides what the file holds.
const Unsaved* FindUnsaved(const std::string& key, bool& hidden) {
  hidden = S().deleteAllUnsaved;
  auto it = S().unsaved.find(key);
  return it == S().unsaved.end() ? nullptr : &it->second;
}

bool IsType(const Unsaved* u, const char* type) { return u->type && std::strcmp(u->type, type) == 0; }

// Writes every unsaved value in one transaction: all of them or none.
// Callers hold the lock.
bool Flush(Database& db, bool force = false) {
  State& st = S();
  if (st.unsaved.empty() && !st.deleteAllUnsaved) return true;
  if (st.batchDepth > 0) return false;
  auto now = std::chrono::steady_clock::now();
  if (st.failing && !force && now < st.nextRetry) return false;
  sqlite3* h = db.handle();
  sqlite3_busy_timeout(h, st.failing && !force ? 0 : kWriteWaitMs);
  std::string failedKey = "*";
  const char* op = "write";
  int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && st.deleteAllUnsaved) {
    StatementUse d(db.statement(kDeleteAll));
    rc = sqlite3_step(d.get());
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    op = "DeleteAll";
  }
  for (auto it = st.unsaved.begin(); rc == SQLITE_OK && it != st.unsaved.end(); ++it) {
    const Unsaved& u = it->second;
    StatementUse w(db.statement(u.type ? kSet : kDelete));
    if (u.type) {
      BindKeyType(w.get(), it->first, u.type);
      if (u.type[0] == 'i') sqlite3_bind_int64(w.get(), 3, u.i);
      else if (u.type[0] == 'f') sqlite3_bind_double(w.get(), 3, u.f);
      else BindText(w.get(), 3, u.s);
    } else {
      BindText(w.get(), 1, it->first);
    }
    rc = sqlite3_step(w.get());
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    failedKey = it->first;
    op = u.type ? "Set" : "DeleteKey";
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    op = "commit";
  }
  if (rc != SQLITE_OK) {
    int code = sqlite3_extended_errcode(h);
    // SQLite may have rolled back already (a full disk does); never leave a transaction open.
    if (!sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    if (failedKey == "*" && !st.unsaved.empty()) {
      // Refused before any row: name the keys waiting (the first few).
      failedKey.clear();
      size_t n = 0;
      for (auto& [k, v] : st.unsaved) {
        if (n++ == 3) {
          failedKey += ", ...";
          break;
        }
        failedKey += (failedKey.empty() ? "" : ", ") + k;
      }
    }
    db.ReportFailure(op, failedKey, code ? code : rc);
    st.failing = true;
    st.nextRetry = now + kRetryInterval;
    return false;
  }
  st.unsaved.clear();
  st.deleteAllUnsaved = false;
  st.failing = false;
  db.ReportSuccess();
  return true;
}

// What `key` holds now ("int", "float", "string"), or "" when absent.
std::string TypeOf(Database& db, const std::string& key) {
  bool hidden = false;
  if (const Unsaved* u = FindUnsaved(key, hidden)) return u->type ? u->type : "";
  if (hidden) return "";
  StatementUse s(db.statement(kType));
  BindText(s.get(), 1, key);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return "";
  const unsigned char* t = sqlite3_column_text(s.get(), 0);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Every set goes through here: the value becomes unsaved, then the store
// tries to write it (unless a batch is open).
void Put(Database& db, const std::string& key, Unsaved value) {
  std::string was = TypeOf(db, key);
  if (!was.empty() && was != value.type)
    log::Warn("PrefsStore: ", Where(db), ": \"", key, "\" held ", was == "int" ? "an " : "a ", was,
              " and is overwritten with ", value.type[0] == 'i' ? "an " : "a ", value.type);
  S().unsaved[key] = std::move(value);
  Flush(db);
}

}  // namespace

namespace {
// Values never written are said once, by key, when the store lets go of them.
void DropUnsaved(Database& db) {
  State& st = S();
  if (!st.unsaved.empty() || st.deleteAllUnsaved) {
    std::string keys;
    for (auto& [k, v] : st.unsaved) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
    log::Error("PrefsStore: ", Where(db), ": ", st.unsaved.size(), " changed values could not be saved and are lost",
               keys.empty() ? std::string() : ": " + keys);
  }
  st.unsaved.clear();
  st.deleteAllUnsaved = false;
  st.failing = false;
  st.batchDepth = 0;
}
}  // namespace

bool PrefsStore::Open(const std::string& dataDir) {
  std::lock_guard lock(S().mutex);
  if (S().db.isOpen()) {
    Flush(S().db, true);
    DropUnsaved(S().db);
  }
  return S().db.OpenFile(dataDir, "prefs.db");
}

void PrefsStore::Close() {
  std::lock_guard lock(S().mutex);
  if (S().db.isOpen()) {
    S().batchDepth = 0;
    Flush(S().db, true);  // one last try, waiting briefly
    DropUnsaved(S().db);
  }
  S().db.Close();
}

void PrefsStore::BeginBatch() {
  std::lock_guard lock(S().mutex);
  Db();
  ++S().batchDepth;
}

bool PrefsStore::EndBatch() {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  if (S().batchDepth > 0) --S().batchDepth;
  if (S().batchDepth > 0) return true;
  return Flush(db) && !db.fellBack();
}

bool PrefsStore::RetryUnsaved() {
  std::lock_guard lock(S().mutex);
  if (!S().db.isOpen()) return true;
  if (S().db.fellBack()) {
    // A file locked or full at start is tried again now and then; when it
    // takes writes, what this run kept in memory goes into it.
    auto now = std::chrono::steady_clock::now();
    if (now < S().nextReconnect) return false;
    S().nextReconnect = now + kReconnectInterval;
    if (S().batchDepth > 0 || !S().db.Reconnect()) return false;
  }
  return Flush(S().db);
}

bool PrefsStore::allSaved() {
  std::lock_guard lock(S().mutex);
  return S().unsaved.empty() && !S().deleteAllUnsaved && !S().db.fellBack();
}

size_t PrefsStore::unsavedCount() {
  std::lock_guard lock(S().mutex);
  return S().unsaved.size() + (S().deleteAllUnsaved ? 1 : 0);
}

bool PrefsStore::isOpen() {
  std::lock_guard lock(S().mutex);
  return S().db.onFile();
}

std::string PrefsStore::path() {
  std::lock_guard lock(S().mutex);
  return S().db.path();
}

int PrefsStore::GetInt(const std::string& key, int def) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  bool hidden = false;
  if (const Unsaved* u = FindUnsaved(key, hidden)) return IsType(u, "int") ? static_cast<int>(u->i) : def;
  if (hidden) return def;
  StatementUse s(db.statement(kGet));
  if (!Find(db, s.get(), "GetInt", key, "int")) return def;
  if (sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER) return BadValue(db, key, "is not a whole number", def);
  sqlite3_int64 v = sqlite3_column_int64(s.get(), 0);
  if (v < INT_MIN || v > INT_MAX) return BadValue(db, key, "is out of range", def);
  return static_cast<int>(v);
}

bool PrefsStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  // Through the unsaved values like any set, so that reads, retries and a
  // batch around us see the same values; every unsaved value is written in
  // one transaction, so these land together or not at all.
  ++S().batchDepth;
  for (const auto& [key, value] : values) {
    Unsaved u{"int", 0, 0, {}};
    u.i = value;
    Put(db, key, std::move(u));
  }
  --S().batchDepth;
  if (S().batchDepth > 0) return true;
  return Flush(db) && !db.fellBack();
}

void PrefsStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  Unsaved u{"int", 0, 0, {}};
  u.i = value;
  Put(db, key, std::move(u));
}

float PrefsStore::GetFloat(const std::string& key, float def) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  bool hidden = false;
  if (const Unsaved* u = FindUnsaved(key, hidden))
    return IsType(u, "float") ? static_cast<float>(u->f) : def;
  if (hidden) return def;
  StatementUse s(db.statement(kGet));
  if (!Find(db, s.get(), "GetFloat", key, "float")) return def;
  int t = sqlite3_column_type(s.get(), 0);
  // A whole number typed in by hand ("1" for a volume) is still a fine float.
  if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) return BadValue(db, key, "is not a number", def);
  return static_cast<float>(sqlite3_column_double(s.get(), 0));
}

void PrefsStore::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  if (std::isnan(value)) {
    log::Warn("PrefsStore: SetFloat(\"", key, "\") was given NaN; the stored value is kept");
    return;
  }
  Unsaved u{"float", 0, 0, {}};
  u.f = value;
  Put(db, key, std::move(u));
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  bool hidden = false;
  if (const Unsaved* u = FindUnsaved(key, hidden)) return IsType(u, "string") ? u->s : def;
  if (hidden) return def;
  StatementUse s(db.statement(kGet));
  if (!Find(db, s.get(), "GetString", key, "string")) return def;
  int t = sqlite3_column_type(s.get(), 0);
  if (t != SQLITE_TEXT && t != SQLITE_BLOB) return BadValue(db, key, "is not text", def);
  // Bytes, not a C string: a name may hold any byte, even a zero.
  const void* p = sqlite3_column_blob(s.get(), 0);
  int n = sqlite3_column_bytes(s.get(), 0);
  return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  Unsaved u{"string", 0, 0, {}};
  u.s = value;
  Put(db, key, std::move(u));
}

bool PrefsStore::HasKey(const std::string& key) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  bool hidden = false;
  if (const Unsaved* u = FindUnsaved(key, hidden)) return u->type != nullptr;
  if (hidden) return false;
  StatementUse s(db.statement(kHas));
  BindText(s.get(), 1, key);
  int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) db.ReportFailure("HasKey", key, rc);
  return rc == SQLITE_ROW;
}

void PrefsStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  S().unsaved[key] = Unsaved{nullptr, 0, 0, {}};
  Flush(db);
}

void PrefsStore::DeleteAll() {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  S().unsaved.clear();
  S().deleteAllUnsaved = true;
  Flush(db);
}

std::string PrefsStore::DefaultDataDir() { return store_internal::DefaultDataDir(); }

}  // namespace sky
