// A turntable: turns about its own downward axis, 5 degrees a second by
// default. `mousedrag` on the same object pauses it while the player turns
// the table by hand.
#pragma once

#include "platform/core/component.h"

class PlatformRotation : public sky::Component {
  SKY_COMPONENT(PlatformRotation, sky::Component)
 public:
  float speed = 5;  // degrees per second

  void Update() override;
};
