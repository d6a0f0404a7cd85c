// The analytics sink: every event the game reports is kept in
// <data folder>/analytics.db (SQLite) with its game time and UTC wall clock,
// and echoed as one log line "analytics: <name>". Events are sent nowhere
// else; tests and the game's end-to-end runs read them back with Events().
//
// Like PrefsStore it never gets in the game's way: before Open it records in
// memory (with one warning), a folder it cannot write falls back to memory
// after a clear message, and a damaged file is moved aside to
// analytics.db.corrupt-<UTC stamp>.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sky {

class Analytics {
 public:
  // Creates `dataDir` if needed and opens dataDir/analytics.db; false when
  // the file cannot be used (events are then kept in memory for the run).
  static bool Open(const std::string& dataDir);
  static void Close();
  static bool isOpen();       // a database file (not memory) is in use
  static std::string path();  // that file; empty when in memory

  // Records `name` at the current game time (scaled seconds).
  static void LogEvent(const std::string& name);
  // Every recorded event, oldest first: name and game time.
  static std::vector<std::pair<std::string, double>> Events();

  // The start-up dependency check: true when the database file is open and
  // can be written right now. status() says why not ("ok" when it is).
  static bool dependenciesOk();
  static std::string status();
};

}  // namespace sky
