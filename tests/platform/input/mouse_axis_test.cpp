// The mouse axes: this frame's movement, not clamped, zero on a still frame.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace {

class MouseAxisTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sky::Input::Reset();
  }
};

TEST_F(MouseAxisTest, MouseXIsThisFramesMovement) {
  sky::Input::SimulateMouseMove({100, 100});
  Step();
  sky::Input::SimulateMouseMove({130, 90});
  sky::Input::SimulateMouseMove({150, 80});  // two moves before one frame add up
  EXPECT_FLOAT_EQ(sky::Input::GetAxis("Mouse X"), 50 * sky::Input::kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(sky::Input::GetAxis("Mouse Y"), -20 * sky::Input::kMouseAxisPerPixel);
  Step();
  sky::Input::SimulateMouseMove({450, 80});  // a flick: more than 1
  EXPECT_GT(sky::Input::GetAxis("Mouse X"), 1.0f);
  Step();  // no movement
  EXPECT_EQ(sky::Input::GetAxis("Mouse X"), 0.0f);
}

}  // namespace
