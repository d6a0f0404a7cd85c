/*
 * Adds a sine or cosine offset to each axis of a start pose and writes the sums as position and
 * Euler angles. Start has to capture that pose before the first FixedUpdate. Each step is worked
 * out from the pose and the clock, not from the previous step, so rounding errors do not build up
 * into drift.
 */
#include "track/trignometric_movement.h"

#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(TrignometricMovement) {
  using T = TrignometricMovement;
  t.Field("CheckForSin_X_Move", &T::CheckForSin_X_Move);
  t.Field("CheckForSin_Y_Move", &T::CheckForSin_Y_Move);
  t.Field("CheckForSin_Z_Move", &T::CheckForSin_Z_Move);
  t.Field("StartingPosition", &T::StartingPosition);
  t.Field("MovementAxis", &T::MovementAxis);
  t.Field("MovementDistance", &T::MovementDistance);
  t.Field("MovementFrequency", &T::MovementFrequency);
  t.Field("CheckForSin_X_Rotate", &T::CheckForSin_X_Rotate);
  t.Field("CheckForSin_Y_Rotate", &T::CheckForSin_Y_Rotate);
  t.Field("CheckForSin_Z_Rotate", &T::CheckForSin_Z_Rotate);
  t.Field("Startingrotation", &T::Startingrotation);
  t.Field("RotationAxis", &T::RotationAxis);
  t.Field("RoationAngle", &T::RoationAngle);
  t.Field("RotationFrequency", &T::RotationFrequency);
}

void TrignometricMovement::Start() {
  // Overwrites whatever the registered start fields held, so the placed pose is the centre of the
  // sway.
  StartingPosition = transform()->position();
  Startingrotation = transform()->eulerAngles();
}

void TrignometricMovement::FixedUpdate() {
  float t = static_cast<float>(sky::Time::fixedTime());
  auto wave = [](bool sine, float x) { return sine ? std::sin(x) : std::cos(x); };
  const bool move[3] = {CheckForSin_X_Move, CheckForSin_Y_Move, CheckForSin_Z_Move};
  const bool turn[3] = {CheckForSin_X_Rotate, CheckForSin_Y_Rotate, CheckForSin_Z_Rotate};
  for (int c = 0; c < 3; ++c) {
    // With start 5, distance 2 and frequency 0, cosine holds the axis at 7 and sine at 5.
    MovementAxis[c] = MovementDistance[c] * wave(move[c], t * MovementFrequency[c]) + StartingPosition[c];
    RotationAxis[c] = RoationAngle[c] * wave(turn[c], t * RotationFrequency[c]) + Startingrotation[c];
  }
  transform()->SetPosition(MovementAxis);
  transform()->SetEulerAngles(RotationAxis);
}
