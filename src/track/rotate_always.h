// Turns `speed` degrees per physics step about each chosen local axis (x,
// then y, then z). Stepping with the physics keeps the rate the same at every
// frame rate, and a kinematic Rigidbody on the object carries what stands on
// it (the rotating ramp).
#pragma once

#include "platform/core/component.h"

class RotateAlways : public sky::Component {
  SKY_COMPONENT(RotateAlways, sky::Component)
 public:
  float speed = 1;  // degrees per physics step
  bool xRotation = false, yRotation = false, zRotation = false;

  void FixedUpdate() override;
};
