// The stunt extension in the car's physics step: scripted rotations armed by
// real trigger volumes, the airborne re-alignment, down force and ground grip.
#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/vehicle/wheel_collider.h"
#include "track/attitude.h"
#include "track_fixture.h"

namespace {

using sky::Vec3;
namespace math = sky::math;

class StuntTest : public TrackTest {
 protected:
  // Runs physics steps until `done` or `seconds` have passed; false on time-out.
  template <class F>
  bool StepUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  float AngleToReference() const { return math::Angle(rb->rotation(), car->CarOrignalRotation); }
};

// Each scripted rotation: armed, it turns the airborne car at its set rate in
// the car's own frame; allowed to end, it stops on the first step inside its
// end window, with the road drag back and the quick re-alignment for 3 s.
TEST_F(StuntTest, SpinTurnsAtItsRateAndEndsInItsWindow) {
  Lift(150);
  Enter("CarFlip");
  Frames(1);  // the volume is reported after the step that found it
  EXPECT_TRUE(car->carRotationDegreeAssign);
  EXPECT_EQ(car->carRotationDegreeMin, 350);  // armed facing ahead: it lands facing ahead
  EXPECT_EQ(car->carRotationDegreeMax, 360);
  EXPECT_FLOAT_EQ(rb->drag, 0.3f);
  float y0 = Euler().y;
  Frames(25);
  // 380 deg/s / 1.9 = 200 deg/s; re-alignment is suspended while armed.
  EXPECT_NEAR(math::DeltaAngle(y0, Euler().y), 100.0f, 1.0f);
  EXPECT_NEAR(Euler().x, 0.0f, 0.5f);

  Enter("CarFlipOut");
  ASSERT_TRUE(StepUntil([&] { return !car->CarFlipOver; }, 3.0f));
  EXPECT_GE(Euler().y, 350.0f - 0.01f);
  EXPECT_LE(Euler().y, 360.0f);
  EXPECT_FLOAT_EQ(rb->drag, 0.05f);
  EXPECT_FALSE(car->CarFlipOutTrigger);
  EXPECT_FALSE(car->carRotationDegreeAssign);
  EXPECT_TRUE(car->carRestOff);
  float yEnd = Euler().y;
  Frames(10);
  // No longer spinning (that would be 40 degrees); only the quick
  // re-alignment towards the reference heading moves it now.
  EXPECT_LT(std::abs(math::DeltaAngle(yEnd, Euler().y)), 8.0f);
  Frames(150);
  EXPECT_FALSE(car->carRestOff);  // 3 s after the end
}

// Headings that pick no window keep the one the vehicle was made with.
TEST_F(StuntTest, SpinArmedAtAnOddHeadingUsesTheDesignerWindow) {
  Lift(150, Vec3(0, 200, 0));
  car->CarFlipOutTrigger = true;  // allowed to end before it was armed
  Enter("CarFlip");
  EXPECT_EQ(car->carRotationDegreeMin, 170);
  EXPECT_EQ(car->carRotationDegreeMax, 190);
  ASSERT_TRUE(StepUntil([&] { return !car->CarFlipOver; }, 3.0f));
  EXPECT_GE(Euler().y, 170.0f);
  EXPECT_LE(Euler().y, 190.0f);
}

// The window is chosen from the heading the spin starts at: facing ahead
// (the first 50 degrees either side of it, measured round to 300) lands facing
// ahead, a quarter turn right (past 50 up to 140) lands a quarter right, and
// any other heading keeps the vehicle's own window (170 to 190 here).
TEST_F(StuntTest, SpinWindowFollowsTheStartHeading) {
  const struct {
    float heading;
    int min, max;
  } cases[] = {
      {10, 350, 360}, {40, 350, 360},  {305, 350, 360}, {340, 350, 360},  // facing ahead
      {60, 85, 95},   {90, 85, 95},    {130, 85, 95},                     // a quarter right
      {150, 170, 190}, {200, 170, 190}, {280, 170, 190},                  // neither: the vehicle's own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    car->carRotationDegreeMin = 170;
    car->carRotationDegreeMax = 190;
    car->carRotationDegreeAssign = false;
    Lift(150, Vec3(0, c.heading, 0));
    Frames(1);  // the wheels find no ground (the turn waits while they do)
    car->CarFlipOver = true;
    Frames(1);
    EXPECT_TRUE(car->carRotationDegreeAssign);
    EXPECT_EQ(car->carRotationDegreeMin, c.min);
    EXPECT_EQ(car->carRotationDegreeMax, c.max);
    // Allowed to end, it stops inside that window.
    car->CarFlipOutTrigger = true;
    ASSERT_TRUE(StepUntil([&] { return !car->CarFlipOver; }, 3.0f));
    EXPECT_GE(Euler().y, c.min - 0.01f);
    EXPECT_LE(Euler().y, c.max + 0.01f);
  }
}

TEST_F(StuntTest, RollTurnsAtItsRateAndEndsUpright) {
  Lift(150);
  Enter("CarHorizRotate");
  float z0 = Euler().z;
  Frames(20);
  EXPECT_NEAR(math::DeltaAngle(z0, Euler().z), 360.0f / 1.8f * 0.4f, 1.0f);
  Enter("CarHorizRotateStop");
  ASSERT_TRUE(StepUntil([&] { return !car->CarHorizontalRotate; }, 3.0f));
  EXPECT_GE(Euler().z, 0.0f);
  EXPECT_LT(Euler().z, 5.0f);
  EXPECT_FLOAT_EQ(rb->drag, 0.05f);
  EXPECT_FALSE(car->CarHorizRotateOut);
  EXPECT_TRUE(car->carRestOff);
}

// The pitch reads the same angle twice per turn, so the flip ends on a pass
// through its window at least 0.2 s after the first one.
TEST_F(StuntTest, PitchFlipEndsOnALaterPassThroughItsWindow) {
  Lift(150);
  car->CarVerticleRoateOut = true;
  Enter("CarVerticleRotate");
  Frames(1);
  EXPECT_FLOAT_EQ(rb->drag, 0.3f);
  ASSERT_TRUE(StepUntil([&] { return car->updateXValueOnce; }, 3.0f));
  double firstPass = sky::Time::time();
  EXPECT_EQ(car->x, 0);
  ASSERT_TRUE(StepUntil([&] { return !car->CarVerticleRotate; }, 3.0f));
  EXPECT_GE(sky::Time::time() - firstPass, 0.2 - 1e-4);
  float pitch = Euler().x;
  EXPECT_GT(pitch, 345.0f);
  EXPECT_LT(pitch, 355.0f);
  EXPECT_EQ(car->x, 0);
  EXPECT_FALSE(car->updateXValueOnce);
  EXPECT_FALSE(car->CarVerticleRoateOut);
  EXPECT_FLOAT_EQ(rb->drag, 0.05f);
  EXPECT_TRUE(car->carRestOff);
}

// The pass counter reaches 2 only 0.2 s after the first step in the window:
// at a flip rate slow enough that the car is still in (or back in) the window
// between 0.1 and 0.2 s after it got there, the flip must not end there, but
// on the first step in the window from 0.2 s on: in the same pass when the
// window lasts that long, else on the next pass.
TEST_F(StuntTest, PitchFlipEndsNoSoonerThanTwoTenthsAfterItsFirstPassAtAnyRate) {
  const struct {
    float rate;           // m_EulerAngleVelocity.x, degrees per second (the car turns at half of it)
    bool passBetween;     // in the window at some step 0.1 to 0.2 s after the first
    bool endsInFirstPass;
  } cases[] = {
      {80, true, true},     // 10 degrees of window at 40 deg/s: 0.25 s in it
      {120, true, false},   // at 60 deg/s: in it until about 0.17 s, so on to the next pass
      {360, false, false},  // the vehicle's own rate: out of the window long before 0.1 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    Lift(150, Vec3(330, 0, 0));  // nose up a little short of the window: the passes come early in the fall
    car->x = 0;
    car->updateXValueOnce = false;
    car->m_EulerAngleVelocity = Vec3(c.rate, 0, 0);
    car->CarVerticleRoateOut = true;
    car->CarVerticleRotate = true;
    auto inWindow = [&] { return Euler().x > 345.0f && Euler().x < 355.0f; };
    ASSERT_TRUE(StepUntil([&] { return car->updateXValueOnce; }, 20.0f));
    double first = sky::Time::time();
    bool inWindowEarly = false;  // a step in the window 0.1 to 0.2 s after the first
    ASSERT_TRUE(StepUntil(
        [&] {
          double t = sky::Time::time() - first;
          if (car->CarVerticleRotate && t > 0.1 + 1e-4 && t < 0.2 - 1e-4 && inWindow()) inWindowEarly = true;
          return !car->CarVerticleRotate;
        },
        20.0f));
    double ended = sky::Time::time() - first;
    EXPECT_EQ(inWindowEarly, c.passBetween) << "the case does not reach the rule it is for";
    EXPECT_TRUE(car->carInAirCheck) << "the car landed before the flip ended";
    EXPECT_GE(ended, 0.2 - 1e-4);
    EXPECT_TRUE(inWindow());
    if (c.endsInFirstPass)
      EXPECT_LT(ended, 0.2 + 2 * kStep);
    else
      EXPECT_GT(ended, 0.5);
    EXPECT_EQ(car->x, 0);
    Frames(1);
  }
}

TEST_F(StuntTest, LongJumpKeepsTheRoadDragDuringARotation) {
  Lift(150);
  Enter("CarHoriSetBehaviour");
  Enter("CarFlip");
  Frames(5);
  EXPECT_FLOAT_EQ(rb->drag, 0.05f);
}

TEST_F(StuntTest, NitroPushesOnlyWhileNoRotationIsArmed) {
  for (bool armed : {false, true}) {
    SCOPED_TRACE(armed);
    TearDown();
    SetUp();
    Lift(150);
    car->CarVerticleRotate = armed;
    car->m_EulerAngleVelocity = Vec3(0);  // armed but not turning, so the push would point ahead
    car->throttleInput = car->boostInput = 1;
    float nos = car->NoS;
    Frames(25);
    EXPECT_LT(car->NoS, nos - 5);  // it burns either way
    float ahead = rb->velocity().z;
    if (armed)
      EXPECT_NEAR(ahead, 0.0f, 0.1f);
    else
      EXPECT_GT(ahead, 3.0f);  // 9 kN on 1.2 t for 0.5 s
  }
}

// The spring forces on the four wheels carry the weight plus the down force.
TEST_F(StuntTest, GroundGripHalvesTheSpeedAndHoldsTheCarDown) {
  auto wheelLoad = [&] {
    float sum = 0;
    for (sky::WheelCollider* w : car->wheels()) {
      sky::WheelHit hit;
      if (w->GetGroundHit(hit)) sum += hit.force;
    }
    return sum;
  };
  // Holds 20 m/s for `seconds`; the mean load over the second half, once
  // the springs have settled.
  auto cruise = [&](float seconds) {
    float load = 0;
    int n = static_cast<int>(seconds / kStep);
    for (int i = 0; i < n; ++i) {
      rb->SetVelocity(Vec3(0, rb->velocity().y, 20));
      Frames(1);
      if (i >= n / 2) load += wheelLoad();
    }
    return load / static_cast<float>(n - n / 2);
  };
  const float weight = 1200 * 9.81f;
  struct Case {
    const char* name;
    bool grip, armed;
    float extra;  // N of down force expected at 72 km/h
  };
  for (const Case& c : {Case{"plain", false, false, 72 * 25.0f}, Case{"grip", true, false, 72 * 300.0f},
                        Case{"armed", false, true, 0.0f}, Case{"grip and armed", true, true, 0.0f}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.grip) {
      rb->SetVelocity(Vec3(0, 0, 20));
      Enter("GroundGripOn");
      EXPECT_TRUE(car->groundGripOn);
      EXPECT_NEAR(rb->velocity().z, 10.0f, 0.5f);
    }
    if (c.armed) {
      car->CarFlipOver = true;
      car->m_EulerAngleRotationOnY = Vec3(0);  // armed, not turning
    }
    float load = cruise(2.0f);
    EXPECT_NEAR(load, weight + c.extra, 0.05f * (weight + c.extra));
  }
}

TEST_F(StuntTest, AirborneCarTurnsBackTowardsItsReferenceRotation) {
  Lift(150, Vec3(30, 0, 60));
  float start = AngleToReference();
  ASSERT_GT(start, 50.0f);
  Frames(20);  // 0.4 s: before the half-second delay nothing turns it
  EXPECT_NEAR(AngleToReference(), start, 1.0f);
  EXPECT_TRUE(car->carInAirCheck);
  Frames(25);
  float later = AngleToReference();
  EXPECT_LT(later, start * 0.8f);
  Frames(50);
  EXPECT_LT(AngleToReference(), 3.0f);
}

// The reference rotation follows a "CarCurrentPos" volume, and a fix-rotation
// volume pulls the car there quickly even while the delay would still hold.
TEST_F(StuntTest, FixRotationTurnsTheCarToTheVolumesRotation) {
  Lift(150, Vec3(0, 10, 0));
  Enter("CarCurrentPos", math::Euler(0, 90, 0));
  Enter("FixRotation");
  EXPECT_TRUE(car->CarFixRotation);
  float start = AngleToReference();
  ASSERT_GT(start, 70.0f);
  Frames(20);  // fix-rotation slerps 10 % a step
  EXPECT_LT(AngleToReference(), start * 0.2f);
  EXPECT_EQ(rb->interpolation, sky::RigidbodyInterpolation::None);
}

TEST_F(StuntTest, FixRotationIsClearedOnTheGround) {
  car->CarFixRotation = true;
  Frames(1);
  EXPECT_FALSE(car->CarFixRotation);
  EXPECT_FALSE(car->carInAirCheck);
}

// The spin that turns one pose into another in a given time: the body's own
// integration of it lands on the target, the short way round.
TEST(TurnVelocity, ReachesTheTargetTheShortWay) {
  const struct {
    Vec3 from, to;  // Euler degrees
    float seconds;
  } cases[] = {
      {{0, 0, 0}, {0, 90, 0}, 0.02f},     {{0, 350, 0}, {0, 10, 0}, 0.5f},  // across 0: 20 degrees, not 340
      {{30, 0, 60}, {0, 0, 0}, 0.1f},     {{0, 0, 0}, {0, 0, 0.001f}, 0.02f},
      {{10, 20, 30}, {10, 20, 30}, 0.02f}, {{0, 0, 0}, {179, 0, 0}, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " to " << c.to.y);
    sky::Quat from = math::Euler(c.from), to = math::Euler(c.to);
    Vec3 w = track::TurnVelocity(from, to, c.seconds);
    float rate = glm::length(w);
    EXPECT_NEAR(glm::degrees(rate * c.seconds), math::Angle(from, to), 0.01f);
    sky::Quat reached = rate > 0 ? math::AngleAxis(glm::degrees(rate * c.seconds), w / rate) * from : from;
    EXPECT_LT(math::Angle(reached, to), 0.01f);
  }
  EXPECT_EQ(track::TurnVelocity(math::Identity(), math::Euler(0, 90, 0), 0), Vec3(0));
}

// A roll armed while the car still stands on the deck would put a corner into
// it: the turn waits until the car has left the deck and happens in the air,
// and as nothing of it is a pose written over the body, the car lands on top
// of the deck, never in it.
TEST_F(StuntTest, RollArmedOnTheDeckWaitsForTheAirAndLandsOnTop) {
  float rest = rb->position().y;
  car->CarHorizontalRotate = true;
  Frames(10);
  EXPECT_NEAR(math::DeltaAngle(0, Euler().z), 0.0f, 0.5f) << "turned while on the deck";
  EXPECT_TRUE(car->AllWheelsGrounded());
  EXPECT_NEAR(rb->position().y, rest, 0.05f);

  rb->SetVelocity(Vec3(0, 8, 0));  // thrown off as by a ramp's lip
  float lowest = rest, most = 0;
  ASSERT_TRUE(StepUntil(
      [&] {
        lowest = std::min(lowest, rb->position().y);
        most = std::max(most, std::abs(math::DeltaAngle(0, Euler().z)));
        if (most > 90) car->CarHorizRotateOut = true;
        return !car->CarHorizontalRotate;
      },
      3.0f));
  EXPECT_GT(most, 90.0f);
  Frames(1);
  EXPECT_LT(glm::length(rb->angularVelocity()), 1.0f) << "the script's spin outlived it";
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    lowest = std::min(lowest, rb->position().y);
  }
  EXPECT_GT(lowest, rest - 0.3f);  // the springs give on landing; the body stays above the deck
  EXPECT_TRUE(car->AllWheelsGrounded());
  EXPECT_GT(car->transform()->up().y, 0.95f);
}

}  // namespace
