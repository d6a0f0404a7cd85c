// The player's progress and preferences: typed key-value entries in
// <data folder>/prefs.db (SQLite).
//
// Game code calls it from everywhere, so the API is static and never fails
// loudly:
// - a get of an absent key, or of a key stored with another type, returns the
//   caller's default (an int stored under "x" read with GetFloat gives the
//   float default);
// - every set is committed before it returns (write-ahead log, full sync):
//   a win is never lost to a crash or a power cut, and the game never flushes;
// - a set that cannot be written (file locked by another program, disk full,
//   a table changed under us) is kept in memory, read back as set, and
//   written with the next transaction that succeeds: the frame loop retries
//   (RetryUnsaved) and so does every later set. Only the first failure waits
//   for a lock, briefly; allSaved() says whether everything is on disk;
// - writes between BeginBatch and EndBatch are one transaction: all on disk or
//   none (the end of a level: unlock, next level and coins together);
// - a set over a key of another type overwrites it, with a warning;
// - before Open (tests, tools) calls work on an in-memory database, with one
//   warning; if the folder cannot be written, the same in-memory fallback is
//   used after a clear message, starting from what the file holds when it can
//   still be read (a read-only or locked file, a full disk);
// - a damaged file is moved aside to prefs.db.corrupt-<UTC stamp> (with its
//   -wal/-shm) and the game starts from defaults.
// Keys come from content and from players; they are always bound as values,
// so any string is a valid key. Main thread use is the norm; calls are
// serialised, so a loader thread may use it too.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace sky {

class PrefsStore {
 public:
  // Creates `dataDir` if needed and opens dataDir/prefs.db. False when the
  // file cannot be used; the store then keeps working in memory.
  static bool Open(const std::string& dataDir);
  static void Close();
  // True while a database file (not the in-memory fallback) is in use.
  static bool isOpen();
  // The database file in use; empty when in memory.
  static std::string path();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  // NaN is refused with a warning (SQLite would store it as nothing); the old value stays.
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  // Several ints that belong together (a payment and what it pays for),
  // committed as one: after a crash either all of them are stored or none.
  // Reads see them at once; when the file refuses them they stay unsaved
  // together and are retried together. True when they are on disk.
  static bool SetInts(const std::vector<std::pair<std::string, int>>& values);
  static bool HasKey(const std::string& key);  // of any type
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // One transaction for several sets; EndBatch is true when they are on disk.
  static void BeginBatch();
  static bool EndBatch();
  // Tries unsaved values again (at most twice a second, never waiting for a
  // lock); true when nothing is left unsaved. The main loop calls it every frame.
  static bool RetryUnsaved();
  // True when every value set is on disk: nothing unsaved and no in-memory
  // fallback (used before Open, the store counts as saved).
  static bool allSaved();
  static size_t unsavedCount();

  // $XDG_DATA_HOME/skyramp, else ~/.local/share/skyramp.
  static std::string DefaultDataDir();
};

}  // namespace sky
