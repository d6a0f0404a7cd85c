#include "platform/store/sqlite_db.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/user_dirs.h"

namespace sky::store_internal {
namespace fs = std::filesystem;

namespace {

// How long a call waits for another connection's lock while the file is healthy.
constexpr int kBusyWaitMs = 2000;

bool IsDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty()) text = sqlite3_errstr(rc);
  return text;
}

// Runs a statement that returns at most one text row (pragmas); the row lands in `row`.
int StepOnce(sqlite3* db, const char* sql, std::string* row) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      if (row) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        *row = t ? reinterpret_cast<const char*>(t) : "";
      }
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return rc;
}

// Moves `file` and its -wal/-shm companions to file.corrupt-<UTC stamp>, keeping
// them together so the copy can still be opened (and perhaps rescued) by hand.
bool MoveAside(const std::string& file, std::string* aside, std::string* error) {
  std::string base = file + ".corrupt-" + UtcFileStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string from = file + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    // A leftover -wal cannot poison the fresh file: SQLite ignores frames
    // whose salt does not match the database header.
    if (ec) log::Warn("could not move ", from, " to ", target + suffix, ": ", ec.message());
  }
  *aside = target;
  return true;
}

}  // namespace

Database::Database(Config config) : config_(std::move(config)) {}

Database::~Database() { Close(); }

void Database::FinalizeAll() {
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  statements_.clear();
}

void Database::Close() {
  FinalizeAll();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
  status_ = "not open";
  failing_ = false;
  fellBack_ = false;
  fallbackFile_.clear();
  suppressedFailures_ = 0;
}

bool Database::PrepareAll(std::string* error, int* rc) {
  FinalizeAll();
  for (const std::string& sql : config_.statements) {
    sqlite3_stmt* s = nullptr;
    // Persistent: these live for the whole run and are reused on every call.
    *rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (*rc != SQLITE_OK) {
      *error = ErrorText(db_, *rc);
      sqlite3_finalize(s);
      FinalizeAll();
      return false;
    }
    statements_.push_back(s);
  }
  return true;
}

void Database::OpenMemory() {
  Close();
  sqlite3_open(":memory:", &db_);
  char* err = nullptr;
  sqlite3_exec(db_, config_.schema.c_str(), nullptr, nullptr, &err);
  if (err) {
    log::Error(config_.owner, ": in-memory schema failed: ", err);
    sqlite3_free(err);
  }
  std::string error;
  int rc = SQLITE_OK;
  if (!PrepareAll(&error, &rc)) log::Error(config_.owner, ": in-memory statements failed: ", error);
  status_ = "in memory";
}

Database::Outcome Database::TryOpen(const std::string& file, std::string* reason, int busyMs) {
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *reason = ErrorText(db_, rc);
    return Outcome::Unusable;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Until the file proves healthy, closing must not checkpoint into it or
  // delete its -wal: a damaged file is to be kept exactly as we found it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A second copy of the game holding a write for a moment must not fail us.
  sqlite3_busy_timeout(db_, busyMs);

  // SQLite reads the file lazily, so this is the first moment a file that is
  // not a database at all shows itself.
  std::string check;
  rc = StepOnce(db_, "PRAGMA quick_check", &check);
  if (rc != SQLITE_OK) {
    *reason = ErrorText(db_, rc);
    return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unusable;
  }
  if (check != "ok") {
    // SQLite's report spans lines; the log wants one, and its start is enough.
    for (char& ch : check)
      if (ch == '\n') ch = ' ';
    if (check.size() > 160) check = check.substr(0, 160) + "...";
    *reason = "integrity check failed: " + check;
    return Outcome::Damaged;
  }

  if (sqlite3_db_readonly(db_, "main") == 1) {
    *reason = "the file is read-only";
    return Outcome::Unusable;
  }

  // A table of ours with another shape (a hand-made file, some other
  // program's prefs.db) is checked before anything is written, so that the
  // file moved aside is exactly the one we found.
  std::string error;
  if (TableExists()) {
    if (!PrepareAll(&error, &rc)) {
      *reason = "unexpected layout: " + error;
      return (IsDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR) ? Outcome::Damaged : Outcome::Unusable;
    }
    FinalizeAll();
  }

  // A file made just now holds nothing yet: its switch to the write-ahead
  // log (a header-only write through a rollback journal, four syncs) need
  // not wait for the disk. A power cut in it leaves an empty or torn file,
  // which the check above sets aside on the next start; the schema and
  // every write after it are synced as always, the folder's entry with them.
  std::string pages;
  if (StepOnce(db_, "PRAGMA page_count", &pages) == SQLITE_OK && pages == "0")
    StepOnce(db_, "PRAGMA synchronous=OFF", nullptr);

  std::string mode;
  rc = StepOnce(db_, "PRAGMA journal_mode=WAL", &mode);
  if (rc != SQLITE_OK) {
    *reason = ErrorText(db_, rc);
    return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unusable;
  }
  if (mode != "wal")
    log::Warn(config_.owner, ": ", file, " cannot use a write-ahead log (journal mode ", mode,
              "); writes stay durable but slower");
  StepOnce(db_, config_.fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr);

  char* err = nullptr;
  rc = sqlite3_exec(db_, config_.schema.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    *reason = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unusable;
  }
  if (!Writable()) {
    *reason = "cannot write: " + ErrorText(db_, sqlite3_errcode(db_));
    return Outcome::Unusable;
  }
  if (!PrepareAll(&error, &rc)) {
    *reason = error;
    return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unusable;
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return Outcome::Ok;
}

namespace {
// A file name as an SQLite URI path (RFC 3986 percent-encoding of what a URI reserves).
std::string UriPath(const std::string& file) {
  std::string out = "file:";
  for (unsigned char c : file) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}
}  // namespace

bool Database::CopyFrom(const std::string& file, std::string* why) {
  // Read-only first; a folder we cannot write cannot take the -shm a WAL
  // reader needs, and then the file is read as it stands (immutable).
  for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
    sqlite3* src = nullptr;
    int rc = sqlite3_open_v2((UriPath(file) + query).c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(src, 200);
      sqlite3_backup* b = sqlite3_backup_init(db_, "main", src, "main");
      if (b) {
        rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE) {
          sqlite3_close_v2(src);
          return true;
        }
      }
      *why = ErrorText(db_, sqlite3_errcode(db_));
    } else {
      *why = ErrorText(src, rc);
    }
    sqlite3_close_v2(src);
  }
  return false;
}

bool Database::Fallback(const std::string& reason, const std::string& file) {
  OpenMemory();
  status_ = reason;
  fellBack_ = true;
  std::error_code ec;
  if (!file.empty() && fs::is_regular_file(file, ec)) {
    // What is saved can still be shown: start from a copy of the file, if
    // it can be read and has our layout; else from defaults.
    std::string why;
    bool copied = CopyFrom(file, &why);
    if (copied) {
      FinalizeAll();
      char* err = nullptr;
      int rc = sqlite3_exec(db_, config_.schema.c_str(), nullptr, nullptr, &err);
      sqlite3_free(err);
      std::string perr;
      if (rc != SQLITE_OK || !PrepareAll(&perr, &rc)) {
        copied = false;
        why = "it does not have the expected layout";
      }
    }
    if (!copied) {
      OpenMemory();
      status_ = reason;
      fellBack_ = true;
    }
    log::Error(config_.owner, ": ", reason, "; keeping values in memory for this run only, starting from ",
               copied ? "what the file holds" : "defaults (the file cannot be read: " + why + ")");
    return false;
  }
  log::Error(config_.owner, ": ", reason, "; keeping values in memory for this run only");
  return false;
}

bool Database::OpenFile(const std::string& dir, const std::string& fileName) {
  Close();
  if (dir.empty()) return Fallback("no data folder given");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    return Fallback("cannot use data folder " + dir + ": " +
                    (ec ? ec.message() : std::string("not a folder")));
  }
  std::string file = (fs::path(dir) / fileName).string();
  for (int attempt = 0;; ++attempt) {
    std::string reason;
    Outcome outcome = TryOpen(file, &reason, kBusyWaitMs);
    if (outcome == Outcome::Ok) {
      path_ = file;
      status_ = "ok";
      return true;
    }
    Close();
    // A second failure on a fresh file is not the file's fault.
    if (outcome == Outcome::Unusable || attempt > 0) {
      bool ok = Fallback(file + ": " + reason, outcome == Outcome::Unusable ? file : "");
      fallbackFile_ = file;  // a lock or a full disk may pass: Reconnect tries again
      return ok;
    }
    std::string aside, error;
    if (!MoveAside(file, &aside, &error))
      return Fallback(file + " is damaged (" + reason + ") and could not be moved aside: " + error);
    log::Error(config_.owner, ": ", file, " is damaged (", reason, "); moved it to ", aside,
               " and starting from defaults");
  }
}

bool Database::Reconnect() {
  if (!fellBack_ || fallbackFile_.empty() || !db_) return false;
  sqlite3* memory = db_;
  std::vector<sqlite3_stmt*> memoryStatements = std::move(statements_);
  statements_.clear();
  db_ = nullptr;
  std::string reason;
  bool ok = TryOpen(fallbackFile_, &reason, /*busyMs=*/0) == Outcome::Ok;
  long rows = 0;
  if (ok) {
    // This run's values on top of the file's, in one transaction.
    sqlite3_busy_timeout(db_, 0);
    ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    const std::string& t = config_.table;
    ok = ok && sqlite3_prepare_v2(memory, ("SELECT * FROM " + t).c_str(), -1, &read, nullptr) == SQLITE_OK;
    int columns = ok ? sqlite3_column_count(read) : 0;
    std::string marks;
    for (int i = 0; i < columns; ++i) marks += i ? ", ?" : "?";
    ok = ok && sqlite3_prepare_v2(db_, ("INSERT OR REPLACE INTO " + t + " VALUES (" + marks + ")").c_str(), -1,
                                  &write, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(read) == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
      ok = sqlite3_step(write) == SQLITE_DONE;
      sqlite3_reset(write);
      ++rows;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (!ok) {
    // Still in memory, exactly as before.
    FinalizeAll();
    if (db_) sqlite3_close_v2(db_);
    db_ = memory;
    statements_ = std::move(memoryStatements);
    return false;
  }
  for (sqlite3_stmt* s : memoryStatements) sqlite3_finalize(s);
  sqlite3_close_v2(memory);
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  path_ = fallbackFile_;
  fallbackFile_.clear();
  status_ = "ok";
  fellBack_ = false;
  failing_ = false;
  suppressedFailures_ = 0;
  log::Info(config_.owner, ": ", path_, " takes writes again; the ", rows, " values kept in memory are saved");
  return true;
}

bool Database::TableExists() {
  sqlite3_stmt* s = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &s,
                         nullptr) == SQLITE_OK) {
    BindText(s, 1, config_.table);
    found = sqlite3_step(s) == SQLITE_ROW;
  }
  sqlite3_finalize(s);
  return found;
}

bool Database::Writable() {
  if (!db_) return false;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return true;
}

void Database::ReportFailure(const std::string& operation, const std::string& key, int rc) {
  // While the file is failing nothing waits for its lock again: one wait per
  // episode, not one per write, so the frame loop keeps running.
  if (db_) sqlite3_busy_timeout(db_, 0);
  if (failing_) {
    ++suppressedFailures_;
    return;
  }
  failing_ = true;
  log::Error(config_.owner, ": ", operation, "(\"", key, "\") failed on ",
             path_.empty() ? std::string("the in-memory database") : path_, ": ", ErrorText(db_, rc),
             " (further failures are counted, not logged)");
}

void Database::ReportSuccess() {
  if (!failing_) return;
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  log::Info(config_.owner, ": ", path_.empty() ? std::string("the in-memory database") : path_,
            " works again after ", suppressedFailures_ + 1, " failed calls");
  failing_ = false;
  suppressedFailures_ = 0;
}

std::string UtcFileStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string UtcIsoNow() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
  return buf;
}

std::string DefaultDataDir() { return XdgGameDir("XDG_DATA_HOME", ".local/share"); }

}  // namespace sky::store_internal
