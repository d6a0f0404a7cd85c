#include "platform/store/prefs_store.h"

#include <climits>
#include <cmath>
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

enum Statement { kGet, kHas, kSet, kDelete, kDeleteAll };

struct State {
  std::mutex mutex;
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

// Runs a bound write; SQLite commits it (and syncs) before returning.
void Commit(Database& db, sqlite3_stmt* s, const char* op, const std::string& key) {
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE)
    db.ReportSuccess();
  else
    db.ReportFailure(op, key, rc);
}

}  // namespace

bool PrefsStore::Open(const std::string& dataDir) {
  std::lock_guard lock(S().mutex);
  return S().db.OpenFile(dataDir, "prefs.db");
}

void PrefsStore::Close() {
  std::lock_guard lock(S().mutex);
  S().db.Close();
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
  int rc = sqlite3_exec(db.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    db.ReportFailure("SetInts", values.empty() ? std::string() : values.front().first, rc);
    return false;
  }
  for (const auto& [key, value] : values) {
    StatementUse s(db.statement(kSet));
    BindKeyType(s.get(), key, "int");
    sqlite3_bind_int64(s.get(), 3, value);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_DONE) {
      db.ReportFailure("SetInts", key, rc);
      sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  rc = sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    db.ReportFailure("SetInts", values.empty() ? std::string() : values.front().first, rc);
    sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  db.ReportSuccess();
  return true;
}

void PrefsStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  StatementUse s(db.statement(kSet));
  BindKeyType(s.get(), key, "int");
  sqlite3_bind_int64(s.get(), 3, value);
  Commit(db, s.get(), "SetInt", key);
}

float PrefsStore::GetFloat(const std::string& key, float def) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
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
  StatementUse s(db.statement(kSet));
  BindKeyType(s.get(), key, "float");
  sqlite3_bind_double(s.get(), 3, value);
  Commit(db, s.get(), "SetFloat", key);
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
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
  StatementUse s(db.statement(kSet));
  BindKeyType(s.get(), key, "string");
  BindText(s.get(), 3, value);
  Commit(db, s.get(), "SetString", key);
}

bool PrefsStore::HasKey(const std::string& key) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  StatementUse s(db.statement(kHas));
  BindText(s.get(), 1, key);
  int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) db.ReportFailure("HasKey", key, rc);
  return rc == SQLITE_ROW;
}

void PrefsStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  StatementUse s(db.statement(kDelete));
  BindText(s.get(), 1, key);
  Commit(db, s.get(), "DeleteKey", key);
}

void PrefsStore::DeleteAll() {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  StatementUse s(db.statement(kDeleteAll));
  Commit(db, s.get(), "DeleteAll", "*");
}

std::string PrefsStore::DefaultDataDir() { return store_internal::DefaultDataDir(); }

}  // namespace sky
