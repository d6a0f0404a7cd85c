/*
 * Checks the event names that LogEvents builds from its arguments, and the line the start-up
 * component logs about the analytics sink. Both tests run in the engine fixture and read back what
 * was recorded or logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/fire_base_ga_event_calls.h"
#include "ads/fire_base_init.h"
#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "support/engine_fixture.h"

namespace {

class AnalyticsEventsTest : public sky::test::EngineTest {
 protected:
  // Names recorded from the given index on, so events left by earlier tests do not count.
  std::vector<std::string> Since(size_t from) {
    std::vector<std::string> out;
    auto all = sky::Analytics::Events();
    for (size_t i = from; i < all.size(); ++i) out.push_back(all[i].first);
    return out;
  }
};

TEST_F(AnalyticsEventsTest, NamesCarryModeEnvironmentAndLevelWithSpacesAsUnderscores) {
  size_t from = sky::Analytics::Events().size();
  FireBase_GA_EventCalls::LogEvents("GAME_PAUSE", "0", "1", "3");
  FireBase_GA_EventCalls::LogEvents("GAME_PAUSE", "0", "3");
  FireBase_GA_EventCalls::LogEvents("Select_Level_", "1", "0", "4");
  FireBase_GA_EventCalls::LogEvents("Bought car", "7");
  FireBase_GA_EventCalls::LogEvents("GAME EXIT", "2", " 1", "0");
  // Spaces inside arguments are replaced too: environment " 1" gives ENV_1. "Select_Level_" keeps
  // its own underscore, hence the double one.
  EXPECT_EQ(Since(from), (std::vector<std::string>{"GAME_PAUSE_MODE0_ENV1_Level3", "GAME_PAUSE_MODE0_Level3",
                                                   "Select_Level__MODE1_ENV0_Level4", "Bought_car_ITEM7",
                                                   "GAME_EXIT_MODE2_ENV_1_Level0"}));
}

TEST_F(AnalyticsEventsTest, InitSaysWhetherTheSinkCanRecord) {
  sky::Analytics::Close();  // memory: not a usable file
  sky::log::Capture cap;
  sky::GameObject::Create("Init")->AddComponent<FireBaseInit>();
  Step();
  EXPECT_TRUE(cap.Contains("analytics:"));
  // Holds whether or not the sink opens: "ready" must appear exactly when recording is possible.
  EXPECT_EQ(cap.Contains("ready"), sky::Analytics::dependenciesOk());
}

}  // namespace
