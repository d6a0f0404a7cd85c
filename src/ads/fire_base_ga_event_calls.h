// Milestone events for analytics. Mode, environment and level are written
// into the event name itself; every space becomes an underscore.
#pragma once

#include <string>

class FireBase_GA_EventCalls {
 public:
  // event_MODEm_ENVe_Levell
  static void LogEvents(const std::string& eventStr, const std::string& modeNo, const std::string& envNo,
                        const std::string& levelNo);
  // event_MODEm_Levell
  static void LogEvents(const std::string& eventStr, const std::string& modeNo, const std::string& levelNo);
  // event_ITEMi
  static void LogEvents(const std::string& eventStr, const std::string& itemNo);
};
