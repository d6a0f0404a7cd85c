// The showroom's bars are made from each car's own figures: eight cars that
// drive differently read differently, and a car file without a figure the
// bars need says which one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include "menu/car_selection_scene.h"
#include "platform/core/assets.h"

namespace fs = std::filesystem;

namespace {

TEST(CarSpecs, TheEightShippedCarsReadDifferentlyAndFollowTheirFigures) {
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  std::set<std::tuple<float, float, float, float>> seen;
  CarSpeccificationValues cars[8];
  for (int i = 0; i < 8; ++i) {
    std::string error;
    ASSERT_TRUE(CarSelectionScene::SpecFromVehicle("vehicles/Car" + std::to_string(i) + ".json", cars[i], error)) << error;
    for (float v : {cars[i].speed, cars[i].handling, cars[i].brake, cars[i].grip}) {
      EXPECT_GT(v, 0.0f) << i;
      EXPECT_LE(v, 1.0f) << i;
    }
    seen.insert({cars[i].speed, cars[i].handling, cars[i].brake, cars[i].grip});
  }
  EXPECT_EQ(seen.size(), 8u);
  // The starting car: 240 km/h of 400, grip 2.4 of 4 at the reference lock
  // and mass, four 4200 N brakes on 1200 kg (14 m/s² of 20).
  EXPECT_NEAR(cars[0].speed, 0.60f, 1e-4f);
  EXPECT_NEAR(cars[0].handling, 0.60f, 1e-4f);
  EXPECT_NEAR(cars[0].brake, 0.70f, 1e-4f);
  // The off-roader is the slowest at the top, the rally hatch grips best.
  for (int i = 0; i < 8; ++i) {
    EXPECT_LE(cars[3].speed, cars[i].speed) << i;
    EXPECT_GE(cars[7].grip, cars[i].grip) << i;
  }
}

TEST(CarSpecs, AMissingFigureIsNamedAndLeavesTheBarsAlone) {
  fs::path dir = fs::temp_directory_path() / ("skyramp-carspecs-" + std::to_string(::getpid()));
  fs::create_directories(dir / "vehicles");
  std::ofstream(dir / "vehicles/Odd.json")
      << R"({"object": {"name": "Odd", "components": [{"type": "Rigidbody", "mass": 1000},
           {"type": "StuntVehicleController", "maxSpeed": 200, "brakeForce": 4000, "downForce": 20}],
           "children": [{"name": "Wheel", "components": [{"type": "WheelCollider", "frictionSlip": 2}]}]}})";
  sky::Assets::SetContentRoot(dir.string());
  CarSpeccificationValues v;
  v.speed = 0.25f;
  std::string error;
  EXPECT_FALSE(CarSelectionScene::SpecFromVehicle("vehicles/Odd.json", v, error));
  EXPECT_EQ(error, "vehicles/Odd.json: Odd: VehicleController.maxSteerAngle: missing (the showroom's bars are made from it)");
  EXPECT_EQ(v.speed, 0.25f);
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  fs::remove_all(dir);
}

// Vehicle files with parts of the wrong kind: the showroom reads them as
// missing and says so, never aborts.
TEST(CarSpecs, PartsOfTheWrongKindAreAMessageNotAnAbort) {
  fs::path dir = fs::temp_directory_path() / ("skyramp-carspecs-kinds-" + std::to_string(::getpid()));
  fs::create_directories(dir / "vehicles");
  sky::Assets::SetContentRoot(dir.string());
  const char* wheel = R"({"name": "W", "components": [{"type": "WheelCollider", "frictionSlip": 2}]})";
  const std::string cases[] = {
      R"({"object": {"name": 5, "components": [], "children": [)" + std::string(wheel) + "]}}",
      R"({"object": {"name": "S", "components": ["Rigidbody", 3, null], "children": [)" + std::string(wheel) + "]}}",
      R"({"object": {"name": "T", "components": [{"type": 7}], "children": [5, )" + std::string(wheel) + "]}}",
      R"({"object": {"name": "H", "components": [{"type": "Rigidbody", "mass": 1e300}], "children": [)" +
          std::string(wheel) + "]}}",
      R"({"object": {"name": "N", "children": [{"name": [], "components": [{"type": "WheelCollider"}]}]}})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    std::ofstream(dir / "vehicles/Odd.json") << text;
    CarSpeccificationValues v;
    std::string error;
    EXPECT_FALSE(CarSelectionScene::SpecFromVehicle("vehicles/Odd.json", v, error));
    EXPECT_EQ(error.rfind("vehicles/Odd.json: ", 0), 0u) << error;
  }
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  fs::remove_all(dir);
}

}  // namespace
