// Every shipped level, played whole by the real binary: the automated driver
// wins each one with vehicle 0 at every frame rate a player may have and with
// every other car at one, and the human profile wins the first five of each mode. The level lists are read
// from the gameplay scene, so a new level is in these tables as soon as it is
// in the game.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/run_game.h"

namespace {

using e2e::RunGame;
using e2e::RunResult;

const char* const kModeNames[] = {"Career", "Stunt", "MegaRamp"};

// How many levels each mode ships: the lengths of the level manager's name
// lists in the gameplay scene.
std::vector<int> ShippedLevelCounts() {
  std::ifstream in(std::string(SKY_CONTENT_DIR) + "/scenes/GamePlay.json");
  nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> counts = {0, 0, 0};
  std::vector<const nlohmann::json*> todo = {&scene};
  while (!todo.empty()) {
    const nlohmann::json* o = todo.back();
    todo.pop_back();
    if (o->is_object()) {
      if (o->value("type", "") == "MyLevelManager") {
        const char* keys[] = {"LevelName", "GtStunt_LevelName", "mega_LevelName"};
        for (int m = 0; m < 3; ++m)
          if (o->contains(keys[m])) counts[m] = static_cast<int>((*o)[keys[m]].size());
      }
      for (const auto& [k, v] : o->items()) todo.push_back(&v);
    } else if (o->is_array()) {
      for (const auto& v : *o) todo.push_back(&v);
    }
  }
  return counts;
}

struct Rate {
  const char* name;
  const char* args;
};

const Rate kRates[] = {{"Fps24", "--fps 24"},   {"Fps30", "--fps 30"},   {"Fps60", "--fps 60"},
                       {"Fps144", "--fps 144"}, {"Fps240", "--fps 240"}, {"Jitter8To50ms", "--frame-jitter 8,50"}};

struct LevelRun {
  int mode;
  int level;
  Rate rate;
  int seed;
};

// What a failing case prints: the level and the rate, not the struct's bytes.
void PrintTo(const LevelRun& c, std::ostream* os) {
  *os << kModeNames[c.mode] << " level " << c.level + 1 << ", " << c.rate.args << ", seed " << c.seed;
}

std::string LevelArgs(const LevelRun& c) {
  return "--mode " + std::to_string(c.mode) + " --level " + std::to_string(c.level) + " --vehicle 0 --seconds 200 --seed " +
         std::to_string(c.seed) + " " + c.rate.args;
}

std::string RunName(const ::testing::TestParamInfo<LevelRun>& info) {
  int n = info.param.level + 1;
  return std::string(kModeNames[info.param.mode]) + "_L" + (n < 10 ? "0" : "") + std::to_string(n) + "_" +
         info.param.rate.name;
}

std::vector<LevelRun> EveryLevelAtEveryRate() {
  std::vector<LevelRun> runs;
  std::vector<int> counts = ShippedLevelCounts();
  for (int m = 0; m < 3; ++m)
    for (int l = 0; l < counts[m]; ++l)
      for (const Rate& r : kRates) runs.push_back({m, l, r, 11});
  return runs;
}

std::vector<LevelRun> FirstFiveAtLowAndHighRate() {
  std::vector<LevelRun> runs;
  std::vector<int> counts = ShippedLevelCounts();
  for (int m = 0; m < 3; ++m)
    for (int l = 0; l < std::min(5, counts[m]); ++l)
      for (const Rate& r : {kRates[1], kRates[3]}) runs.push_back({m, l, r, 4});
  return runs;
}

class EveryLevel : public ::testing::TestWithParam<LevelRun> {};

TEST_P(EveryLevel, FullDriverWinsWithVehicle0WithoutRetry) {
  RunResult r = RunGame("--driver full " + LevelArgs(GetParam()));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.last;
  EXPECT_NE(r.output.find("autopilot: profile=full retries=0"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryLevel, ::testing::ValuesIn(EveryLevelAtEveryRate()), RunName);

// Every car can win every level: the one a player buys next never locks them
// out of the next level. Retries are allowed (a player has them too).
struct CarRun {
  int mode, level, vehicle;
};

void PrintTo(const CarRun& c, std::ostream* os) {
  *os << kModeNames[c.mode] << " level " << c.level + 1 << ", vehicle " << c.vehicle;
}

std::vector<CarRun> EveryLevelWithTheOtherCars() {
  std::vector<CarRun> runs;
  std::vector<int> counts = ShippedLevelCounts();
  for (int m = 0; m < 3; ++m)
    for (int l = 0; l < counts[m]; ++l)
      for (int v = 1; v < 8; ++v) runs.push_back({m, l, v});
  return runs;
}

class EveryLevelEveryCar : public ::testing::TestWithParam<CarRun> {};

TEST_P(EveryLevelEveryCar, FullDriverWins) {
  const CarRun& c = GetParam();
  RunResult r = RunGame("--driver full --mode " + std::to_string(c.mode) + " --level " + std::to_string(c.level) +
                        " --vehicle " + std::to_string(c.vehicle) + " --seconds 200 --seed 11");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.last;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryLevelEveryCar, ::testing::ValuesIn(EveryLevelWithTheOtherCars()),
                         [](const ::testing::TestParamInfo<CarRun>& info) {
                           int n = info.param.level + 1;
                           return std::string(kModeNames[info.param.mode]) + "_L" + (n < 10 ? "0" : "") +
                                  std::to_string(n) + "_Car" + std::to_string(info.param.vehicle);
                         });

// A quarter second late, a little off in its heading, no retry, only the path
// it can see: the first five levels of each mode are fair to a person.
class FirstLevels : public ::testing::TestWithParam<LevelRun> {};

TEST_P(FirstLevels, HumanProfileWinsWithoutRetry) {
  RunResult r = RunGame("--driver human " + LevelArgs(GetParam()));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.last;
  EXPECT_NE(r.output.find("autopilot: profile=human retries=0"), std::string::npos) << r.output;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FirstLevels);
INSTANTIATE_TEST_SUITE_P(ShippedLevels, FirstLevels, ::testing::ValuesIn(FirstFiveAtLowAndHighRate()), RunName);

}  // namespace
