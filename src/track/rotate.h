// Turns about the world vertical at 100 degrees a second, holding its start
// tilt (x and z).
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"
#include "platform/math/vec.h"

class Rotate : public sky::Component {
  SKY_COMPONENT(Rotate, sky::Component)
 public:
  sky::Vec3 angle{0.0f};  // Euler degrees

  void Awake() override;
  void FixedUpdate() override;
};
