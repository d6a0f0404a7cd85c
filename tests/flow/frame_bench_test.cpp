// The windowed frame count: what it lets go and when it starts.
#include <gtest/gtest.h>

#include "flow/frame_bench.h"

namespace {

TEST(FrameBench, CountsFromTheHandOverAfterTheWarmUp) {
  FrameBench::Arm(3);
  // The level loads and the intro holds the car for longer than the warm-up:
  // none of those frames is timed.
  for (int i = 0; i < FrameBench::kWarmUpFrames + 50; ++i) ASSERT_FALSE(FrameBench::Frame(false)) << i;
  EXPECT_TRUE(FrameBench::report().empty());
  // The first driving frame starts the clock; three more are timed.
  EXPECT_FALSE(FrameBench::Frame(true));
  EXPECT_FALSE(FrameBench::Frame(true));
  EXPECT_FALSE(FrameBench::Frame(true));
  EXPECT_TRUE(FrameBench::Frame(true));
  const std::string& line = FrameBench::report();
  EXPECT_NE(line.find("frames=3 "), std::string::npos) << line;
  // The size the scene is drawn at stands beside the frame's.
  EXPECT_NE(line.find(" scene="), std::string::npos) << line;
  EXPECT_TRUE(FrameBench::Frame(true));  // done stays done
}

}  // namespace
