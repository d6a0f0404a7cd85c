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
// - before Open (tests, tools) calls work on an in-memory database, with one
//   warning; if the folder cannot be written, the same in-memory fallback is
//   used after a clear message;
// - a damaged file is moved aside to prefs.db.corrupt-<UTC stamp> (with its
//   -wal/-shm) and the game starts from defaults.
// Keys come from content and from players; they are always bound as values,
// so any string is a valid key. Main thread use is the norm; calls are
// serialised, so a loader thread may use it too.
#pragma once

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
  // Several ints that belong together (a prize and the mark that it is
  // paid), committed as one: after a crash either all of them are stored or
  // none. False (nothing changed) when the write fails.
  static bool SetInts(const std::vector<std::pair<std::string, int>>& values);
  static bool HasKey(const std::string& key);  // of any type
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // $XDG_DATA_HOME/skyramp, else ~/.local/share/skyramp.
  static std::string DefaultDataDir();
};

}  // namespace sky
