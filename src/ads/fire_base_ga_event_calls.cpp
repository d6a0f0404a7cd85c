/*
 * Joins the caller's strings with fixed tags into one event name, then passes it through a shared
 * helper that cleans and logs it.
 */
#include "ads/fire_base_ga_event_calls.h"

#include <algorithm>

#include "platform/analytics/analytics.h"

namespace {
// Event names may not carry spaces; designers' strings sometimes do.
void Send(std::string name) {
  // This runs on the finished name, so spaces in the mode, level or item parts are replaced too.
  std::replace(name.begin(), name.end(), ' ', '_');
  sky::Analytics::LogEvent(name);
}
}  // namespace

void FireBase_GA_EventCalls::LogEvents(const std::string& eventStr, const std::string& modeNo,
                                       const std::string& envNo, const std::string& levelNo) {
  // For example, "Level Start" with "1", "2" and "3" is logged as Level_Start_MODE1_ENV2_Level3.
  Send(eventStr + "_MODE" + modeNo + "_ENV" + envNo + "_Level" + levelNo);
}

void FireBase_GA_EventCalls::LogEvents(const std::string& eventStr, const std::string& modeNo,
                                       const std::string& levelNo) {
  Send(eventStr + "_MODE" + modeNo + "_Level" + levelNo);
}

void FireBase_GA_EventCalls::LogEvents(const std::string& eventStr, const std::string& itemNo) {
  Send(eventStr + "_ITEM" + itemNo);
}
