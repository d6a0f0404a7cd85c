// One SQLite file in the player's data folder, shared by PrefsStore and the
// analytics sink. Internal to the platform: game code never includes it.
//
// What it guarantees, so that neither user has to think about it again:
// - a damaged file (not a database, failing `PRAGMA quick_check`, or a layout
//   we cannot use) is moved aside with its -wal/-shm, never deleted, and the
//   game starts from defaults on a fresh file;
// - a folder we cannot write gives one clear message and an in-memory
//   database, so the game keeps running (it just forgets on exit);
// - statements are prepared once and reused, and every value is bound.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sky::store_internal {

class Database {
 public:
  struct Config {
    std::string owner;                    // names the module in log lines ("PrefsStore")
    std::string table;                    // the table the statements use
    std::string schema;                   // run on every open: CREATE ... IF NOT EXISTS
    std::vector<std::string> statements;  // prepared once, reused by index
    bool fullSync = true;                 // synchronous=FULL (else NORMAL); WAL either way
  };

  explicit Database(Config config);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens dir/fileName for durable writes, creating the folder. On failure
  // the reason is logged, an in-memory database takes over and false is returned.
  bool OpenFile(const std::string& dir, const std::string& fileName);
  // After a fallback from a file: tries the file again, never waiting for
  // a lock. When it takes writes, every row of the in-memory table is written
  // into it in one transaction (what this run set wins; what only the file
  // holds stays) and the file is used from then on. False while it cannot be.
  bool Reconnect();
  // A fresh in-memory database (before Open, and as the fallback).
  void OpenMemory();
  void Close();

  bool isOpen() const { return db_ != nullptr; }
  bool onFile() const { return db_ != nullptr && !path_.empty(); }
  // True after OpenFile gave up on the file: values then live for this run only.
  bool fellBack() const { return fellBack_; }
  const std::string& path() const { return path_; }  // empty when in memory
  // "ok", or why the file is not in use.
  const std::string& status() const { return status_; }
  const std::string& owner() const { return config_.owner; }
  sqlite3* handle() { return db_; }
  sqlite3_stmt* statement(std::size_t index) { return statements_[index]; }

  // True when a write transaction can be started right now.
  bool Writable();

  // A failed statement: logged once, then quiet until a call succeeds again,
  // so that a full disk does not flood the log every frame.
  void ReportFailure(const std::string& operation, const std::string& key, int rc);
  void ReportSuccess();

 private:
  enum class Outcome { Ok, Damaged, Unusable };
  Outcome TryOpen(const std::string& file, std::string* reason, int busyMs);
  bool PrepareAll(std::string* error, int* rc);
  bool TableExists();
  bool Fallback(const std::string& reason, const std::string& file = "");
  bool CopyFrom(const std::string& file, std::string* why);
  void FinalizeAll();

  Config config_;
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  std::string path_;
  std::string status_ = "not open";
  bool failing_ = false;
  bool fellBack_ = false;
  std::string fallbackFile_;  // the file a fallback stands in for, tried again by Reconnect
  long suppressedFailures_ = 0;
};

// Resets the statement and clears its bindings on leaving scope, so that no
// statement keeps a read transaction open (that would stall WAL checkpoints).
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

// Binds text that outlives the statement's use (SQLITE_STATIC: no copy).
inline int BindText(sqlite3_stmt* s, int index, const std::string& text) {
  return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// UTC now: "20240611T102233Z" for file names, "2024-06-11T10:22:33.123Z" for records.
std::string UtcFileStamp();
std::string UtcIsoNow();

// Where the player's data lives: $XDG_DATA_HOME/skyramp, else ~/.local/share/skyramp.
std::string DefaultDataDir();

}  // namespace sky::store_internal
