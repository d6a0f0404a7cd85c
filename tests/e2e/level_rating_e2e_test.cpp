// The stars shipped in content/levels/ratings.json are what the human driver
// profile's runs give today: a few levels (one of each mode, chosen among
// those neither always nor never won, where a change shows first) are played
// again over the file's own seeds and vehicles, and a level whose wins moved
// fails here until tools/levels/rate.py is run again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/run_game.h"

namespace {

using e2e::RunGame;

nlohmann::json Ratings() {
  std::ifstream in(std::string(SKY_CONTENT_DIR) + "/levels/ratings.json");
  return nlohmann::json::parse(in, nullptr, false);
}

// The rating tool's rule: the n-th threshold met gives n + 1 stars.
int Stars(const nlohmann::json& doc, int wins, int runs) {
  double rate = runs ? static_cast<double>(wins) / runs : 0;
  int n = 0;
  for (const auto& t : doc["thresholds"]) {
    if (rate >= t.get<double>() - 1e-9) return n + 1;
    ++n;
  }
  return n + 1;
}

TEST(LevelRating, EveryLevelHasOneToFiveStarsFromItsRuns) {
  nlohmann::json doc = Ratings();
  ASSERT_TRUE(doc.is_object()) << "content/levels/ratings.json does not parse";
  for (const char* mode : {"Career", "Gt Stunt", "Mega Ramp"}) {
    ASSERT_TRUE(doc["modes"].contains(mode)) << mode;
    EXPECT_EQ(doc["modes"][mode].size(), 20u) << mode;
    for (const auto& row : doc["modes"][mode]) {
      int stars = row["stars"].get<int>();
      EXPECT_GE(stars, 1);
      EXPECT_LE(stars, 5);
      EXPECT_EQ(stars, Stars(doc, row["wins"].get<int>(), row["runs"].get<int>())) << mode << " " << row["level"];
    }
  }
}

TEST(LevelRating, ReplayedRunsGiveTheShippedStars) {
  nlohmann::json doc = Ratings();
  ASSERT_TRUE(doc.is_object());
  const char* modes[] = {"Career", "Gt Stunt", "Mega Ramp"};
  for (int m = 0; m < 3; ++m) {
    // The first level of the mode that is lost now and then.
    const nlohmann::json* pick = nullptr;
    for (const auto& row : doc["modes"][modes[m]])
      if (!pick && row["wins"].get<int>() > 0 && row["wins"] < row["runs"]) pick = &row;
    if (!pick) continue;
    int level = (*pick)["level"].get<int>() - 1, wins = 0, runs = 0;
    for (const auto& v : doc["vehicles"])
      for (const auto& s : doc["seeds"]) {
        std::string args = "--mode " + std::to_string(m) + " --level " + std::to_string(level) + " --vehicle " +
                           std::to_string(v.get<int>()) + " --seed " + std::to_string(s.get<int>()) +
                           " --autopilot --driver " + doc["driver"].get<std::string>() + " --seconds " +
                           std::to_string(doc["seconds"].get<int>());
        wins += RunGame(args).output.find("\nresult: win") != std::string::npos ? 1 : 0;
        ++runs;
      }
    EXPECT_EQ(wins, (*pick)["wins"].get<int>()) << modes[m] << " level " << level + 1
                                                 << ": the level plays differently; run tools/levels/rate.py";
    EXPECT_EQ(Stars(doc, wins, runs), (*pick)["stars"].get<int>()) << modes[m] << " level " << level + 1;
  }
}

}  // namespace
