// Sways its object about its start pose: each axis of position and rotation
// follows distance × sin (or cos) of the physics clock × frequency. The clock
// counts scaled time since the application started, so the motion stands
// still while the game is paused and its phase depends on when the level
// was entered.
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"
#include "platform/math/vec.h"

class TrignometricMovement : public sky::Component {
  SKY_COMPONENT(TrignometricMovement, sky::Component)
 public:
  bool CheckForSin_X_Move = false, CheckForSin_Y_Move = false, CheckForSin_Z_Move = false;
  sky::Vec3 StartingPosition{0.0f};
  sky::Vec3 MovementAxis{0.0f};       // this frame's position
  sky::Vec3 MovementDistance{0.0f};   // metres
  sky::Vec3 MovementFrequency{0.0f};  // radians per second
  bool CheckForSin_X_Rotate = false, CheckForSin_Y_Rotate = false, CheckForSin_Z_Rotate = false;
  sky::Vec3 Startingrotation{0.0f};
  sky::Vec3 RotationAxis{0.0f};       // this frame's Euler angles
  sky::Vec3 RoationAngle{0.0f};       // degrees
  sky::Vec3 RotationFrequency{0.0f};  // radians per second

  void Start() override;
  void FixedUpdate() override;
};
