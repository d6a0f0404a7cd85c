// The garage's prices against the pay: a win pays 1500 coins (and one per
// coin picked up, left out here: a player may miss them all). Winning every
// level once must buy every car with a margin, and at no point may the next
// car ask for more wins than the levels a player has had open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

json Read(const std::string& rel) {
  std::ifstream in(std::filesystem::path(SKY_CONTENT_DIR) / rel);
  EXPECT_TRUE(in) << rel;
  return in ? json::parse(in, nullptr, false) : json::object();
}

// Every value of `key` in components of `type`, depth first.
void Collect(const json& j, const std::string& type, const std::function<void(const json&)>& f) {
  if (j.is_object()) {
    if (j.value("type", "") == type) f(j);
    for (const auto& [k, v] : j.items()) Collect(v, type, f);
  } else if (j.is_array()) {
    for (const auto& v : j) Collect(v, type, f);
  }
}

TEST(CarPrices, WinningEveryLevelOnceBuysTheGarageAndNoCarRunsAheadOfTheLevels) {
  constexpr int kWinPay = 1500;
  int levels = 0;
  Collect(Read("scenes/GamePlay.json"), "MyLevelManager", [&](const json& c) {
    for (const char* k : {"LevelName", "GtStunt_LevelName", "mega_LevelName"}) levels += static_cast<int>(c.value(k, json::array()).size());
  });
  std::vector<int> prices;
  Collect(Read("scenes/AllCars.json"), "CarSelectionScene", [&](const json& c) {
    for (const auto& car : c.value("carsAssets", json::array())) prices.push_back(car.value("carPrice", 0));
  });
  ASSERT_GT(levels, 0);
  ASSERT_GT(prices.size(), 1u);
  int total = 0;
  for (size_t k = 0; k < prices.size(); ++k) {
    total += prices[k];
    // Three modes open a level each from the start, one more per win: the
    // wins the first k cars cost must leave levels to spare at every step.
    int wins = (total + kWinPay - 1) / kWinPay;
    EXPECT_LE(wins, static_cast<int>(k) * levels / static_cast<int>(prices.size()))
        << "car " << k << " needs " << wins << " wins with those before it";
  }
  EXPECT_LE(total * 4, levels * kWinPay * 3) << "the garage costs " << total << " of " << levels * kWinPay
                                             << ": less than a quarter to spare";
}

}  // namespace
