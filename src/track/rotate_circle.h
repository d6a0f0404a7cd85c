// Turns about its own x axis (a wheel, a drum).
#pragma once

#include "platform/core/component.h"

class Rotate_Circle : public sky::Component {
  SKY_COMPONENT(Rotate_Circle, sky::Component)
 public:
  float speed = 0;  // degrees per second

  void Update() override;
};
