// The stored vehicle index means one car everywhere: the showroom's list, the
// gameplay spawner's list and the finish display models must hold the same
// vehicles in the same order, or the player buys one car and drives another.
// Read from the shipped scene files, as the game reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json ReadContent(const std::string& rel) {
  std::ifstream in(fs::path(SKY_CONTENT_DIR) / rel);
  EXPECT_TRUE(in) << rel;
  return in ? json::parse(in) : json::object();
}

// The array under `key`, or an empty one (by reference: the finders hand out pointers into it).
const json& Items(const json& o, const char* key) {
  static const json empty = json::array();
  auto it = o.find(key);
  return it != o.end() && it->is_array() ? *it : empty;
}

// The first component of `type` in a scene's object tree, searched depth first.
const json* FindComponent(const json& objects, const std::string& type) {
  for (const json& o : objects) {
    for (const json& c : Items(o, "components"))
      if (c.value("type", "") == type) return &c;
    if (const json* c = FindComponent(Items(o, "children"), type)) return c;
  }
  return nullptr;
}

// The object at a "A/B/C" path from a scene's roots.
const json* FindObject(const json& objects, const std::string& path) {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (const json& o : objects)
    if (o.value("name", "") == head)
      return slash == std::string::npos ? &o : FindObject(Items(o, "children"), path.substr(slash + 1));
  return nullptr;
}

std::string MeshOf(const json& o) {
  for (const json& c : Items(o, "components"))
    if (c.value("type", "") == "MeshRenderer") return c.value("mesh", "");
  return "";
}

TEST(VehicleLists, ShowroomSpawnerAndFinishDisplayHoldTheSameEightInOrder) {
  json showroom = ReadContent("scenes/AllCars.json");
  json play = ReadContent("scenes/GamePlay.json");
  const json* cars = FindComponent(showroom["objects"], "CarSelectionScene");
  const json* spawner = FindComponent(play["objects"], "VehicleSpawner");
  const json* finish = FindComponent(play["objects"], "GameFinishPrefabSetting");
  ASSERT_TRUE(cars && spawner && finish);
  const json& list = (*cars)["carsAssets"];
  const json& spawned = (*spawner)["vehiclesRefrences"];
  const json& displays = (*finish)["cars"];
  ASSERT_EQ(list.size(), 8u);
  ASSERT_EQ(spawned.size(), list.size());
  ASSERT_EQ(displays.size(), list.size());

  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE("vehicle " + std::to_string(i));
    std::string ref = list[i]["carRefrence"];
    EXPECT_EQ(spawned[i].get<std::string>(), ref);
    // The display model at the finish wears the body of the car that drove there.
    json vehicle = json::array({ReadContent(ref)["object"]});
    const json* body = FindObject(vehicle, vehicle[0].value("name", "") + "/Body");
    ASSERT_TRUE(body);
    const json* display = FindObject(play["objects"], displays[i].get<std::string>());
    ASSERT_TRUE(display) << displays[i];
    EXPECT_EQ(MeshOf(*display), MeshOf(*body));
    EXPECT_FALSE(MeshOf(*body).empty());
  }
}

TEST(VehicleLists, PricesRiseFromAFreeFirstCarAndBarsFollowTheDrivingFigures) {
  json showroom = ReadContent("scenes/AllCars.json");
  const json& list = (*FindComponent(showroom["objects"], "CarSelectionScene"))["carsAssets"];
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0]["carPrice"].get<int>(), 0);
  for (size_t i = 1; i < list.size(); ++i)
    EXPECT_GT(list[i]["carPrice"].get<int>(), list[i - 1]["carPrice"].get<int>()) << "vehicle " << i;

  // A faster car never shows a shorter speed bar; two cars that drive alike read alike.
  std::vector<json> controllers;
  for (const json& e : list) {
    json v = json::array({ReadContent(e["carRefrence"].get<std::string>())["object"]});
    const json* c = FindComponent(v, "StuntVehicleController");
    ASSERT_TRUE(c) << e["carRefrence"];
    json figures = *c;
    figures.erase("comment");
    controllers.push_back(figures);
  }
  for (size_t a = 0; a < list.size(); ++a)
    for (size_t b = 0; b < list.size(); ++b) {
      const json& sa = list[a]["carSpeccificationValues"];
      const json& sb = list[b]["carSpeccificationValues"];
      if (controllers[a].value("maxSpeed", 0.0) > controllers[b].value("maxSpeed", 0.0)) {
        EXPECT_GT(sa["speed"].get<double>(), sb["speed"].get<double>()) << a << " vs " << b;
      }
      if (controllers[a] == controllers[b]) {
        EXPECT_EQ(sa, sb) << a << " vs " << b;
      }
    }
}

}  // namespace
