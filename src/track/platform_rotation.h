// A turntable: turns about its own downward axis, 5 degrees a second by
// default. `mousedrag` on the same object pauses it while the player turns
// the table by hand.
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"

class PlatformRotation : public sky::Component {
  SKY_COMPONENT(PlatformRotation, sky::Component)
 public:
  float speed = 5;  // degrees per second

  void FixedUpdate() override;
};
