#include "play/course_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/math/math.h"

namespace {

using sky::Vec3;

// A course that runs 100 m north, bends east for 100 m and then climbs back
// over its own start on a bridge 8 m up: 300 m in all.
const std::vector<Vec3> kCourse = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 8, 0}, {0, 8, 0}};

TEST(CourseFraction, MatchesTheCarToTheNearestStretchOfTheLine) {
  float total = 100 + 100 + glm::length(Vec3(0, 8, 100)) + 100;
  struct Case {
    const char* name;
    Vec3 car;
    float want;
  } cases[] = {
      {"on the grid", {0, 0.5f, 0}, 0},
      {"half way up the first straight", {0, 0.5f, 50}, 50 / total},
      {"wide of the line in the bend", {60, 0.5f, 106}, 160 / total},
      {"behind the start", {0, 0.5f, -20}, 0},
      {"past the end", {-30, 8.5f, 0}, 1},
      // Over the start on the bridge: the height tells the two apart.
      {"on the bridge above the grid", {0, 8.5f, 0}, 1},
      {"on the bridge's middle", {50, 8.5f, 0}, (total - 50) / total},
  };
  for (const Case& c : cases) EXPECT_NEAR(CourseFraction(kCourse, c.car), c.want, 0.01f) << c.name;
}

TEST(CourseFraction, ALineWithNoLengthReadsAsTheStart) {
  EXPECT_EQ(CourseFraction({}, {1, 2, 3}), 0);
  EXPECT_EQ(CourseFraction({{1, 0, 1}}, {1, 2, 3}), 0);
  EXPECT_EQ(CourseFraction({{1, 0, 1}, {1, 0, 1}}, {1, 2, 3}), 0);
}

}  // namespace
