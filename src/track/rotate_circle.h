// Turns about its own x axis (a wheel, a drum).
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"

class Rotate_Circle : public sky::Component {
  SKY_COMPONENT(Rotate_Circle, sky::Component)
 public:
  float speed = 0;  // degrees per second

  void FixedUpdate() override;
};
