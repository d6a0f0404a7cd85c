// Where the automated driver picks its path up after the car is put back.
#include <gtest/gtest.h>

#include <vector>

#include "dev/auto_driver.h"

namespace {

TEST(AutoDriverPath, NearestPointAheadIsTheEndOfTheNearestStretch) {
  // An L: 0 -> 100 m along z, then 100 m along x.
  const std::vector<sky::Vec3> path = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}, {50, 0, 100}, {100, 0, 100}};
  struct Case {
    const char* where;
    sky::Vec3 at;
    int point;
  } cases[] = {
      {"behind the start", {0, 0, -20}, 0},
      {"on the first stretch", {1, 0, 20}, 1},
      {"on the second stretch, high above it", {-2, 30, 70}, 2},
      {"round the corner", {30, 0, 101}, 3},
      {"near the end", {90, 0, 99}, 4},
      {"past the end", {130, 0, 100}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoDriver::NearestAheadOn(path, c.at), c.point) << c.where;
  EXPECT_EQ(AutoDriver::NearestAheadOn({}, {0, 0, 0}), 0);
  EXPECT_EQ(AutoDriver::NearestAheadOn({{5, 0, 5}}, {0, 0, 0}), 0);
}

}  // namespace
