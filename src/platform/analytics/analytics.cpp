/*
 * Appends named events to a SQLite table and reads them back in insertion order. A single State,
 * built on first use, holds the database and a mutex that each public call takes first, so threads
 * take turns. Logging and reading go through Db, which falls back to memory when nothing is open,
 * while the status calls look at the database directly and so never open one.
 */
#include "platform/analytics/analytics.h"

#include <mutex>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/sqlite_db.h"

namespace sky {
namespace {

using store_internal::BindText;
using store_internal::Database;
using store_internal::StatementUse;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " time_seconds REAL NOT NULL,"  // game (scaled) time
    " wall_clock TEXT NOT NULL"     // UTC, ISO 8601 with milliseconds
    ");";

// These index the statement list in State, so both must keep the same order: 0 is the INSERT.
enum Statement { kInsert, kAll };

struct State {
  std::mutex mutex;
  // An event lost to a power cut costs nothing, so the sink syncs at the
  // write-ahead log's checkpoints only: still safe against a crash.
  Database db{{"Analytics",
               "events",
               kSchema,
               {
                   "INSERT INTO events(name, time_seconds, wall_clock) VALUES (?1, ?2, ?3)",
                   "SELECT name, time_seconds FROM events ORDER BY id",
               },
               /*fullSync=*/false}};
};

State& S() {
  static State s;
  return s;
}

// The caller must already hold the mutex; it is not recursive, so locking it here again would
// deadlock.
Database& Db() {
  Database& db = S().db;
  if (!db.isOpen()) {
    log::Warn("Analytics: used before Open; events are kept in memory only");
    db.OpenMemory();
  }
  return db;
}

}  // namespace

bool Analytics::Open(const std::string& dataDir) {
  std::lock_guard lock(S().mutex);
  return S().db.OpenFile(dataDir, "analytics.db");
}

void Analytics::Close() {
  std::lock_guard lock(S().mutex);
  S().db.Close();
}

bool Analytics::isOpen() {
  std::lock_guard lock(S().mutex);
  return S().db.onFile();
}

std::string Analytics::path() {
  std::lock_guard lock(S().mutex);
  return S().db.path();
}

void Analytics::LogEvent(const std::string& name) {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  log::Info("analytics: ", name);
  std::string wall = store_internal::UtcIsoNow();
  StatementUse s(db.statement(kInsert));
  BindText(s.get(), 1, name);
  sqlite3_bind_double(s.get(), 2, Time::time());
  BindText(s.get(), 3, wall);
  int rc = sqlite3_step(s.get());
  if (rc == SQLITE_DONE)
    db.ReportSuccess();
  else
    db.ReportFailure("LogEvent", name, rc);
}

std::vector<std::pair<std::string, double>> Analytics::Events() {
  std::lock_guard lock(S().mutex);
  Database& db = Db();
  std::vector<std::pair<std::string, double>> out;
  StatementUse s(db.statement(kAll));
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    // Pointer plus byte count keeps a name with embedded zero bytes whole; a null pointer becomes
    // an empty string.
    const void* p = sqlite3_column_blob(s.get(), 0);
    auto n = static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0));
    out.emplace_back(p ? std::string(static_cast<const char*>(p), n) : std::string(),
                     sqlite3_column_double(s.get(), 1));
  }
  // Rows read before the failure are still returned.
  if (rc != SQLITE_DONE) db.ReportFailure("Events", "*", rc);
  return out;
}

bool Analytics::dependenciesOk() {
  std::lock_guard lock(S().mutex);
  Database& db = S().db;
  return db.onFile() && db.Writable();
}

std::string Analytics::status() {
  std::lock_guard lock(S().mutex);
  Database& db = S().db;
  // Writability is tested at the time of the call, so a file that turned read-only after opening
  // is reported here.
  if (db.onFile() && !db.Writable()) return db.path() + ": cannot write";
  return db.status();
}

}  // namespace sky
