// A fan: turns `speed` degrees every frame about one local axis. The rate is
// per frame by design of the scenes that use it (fast decorative blades).
#pragma once

#include "platform/core/component.h"

class FanRotate : public sky::Component {
  SKY_COMPONENT(FanRotate, sky::Component)
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  float speed = 0;  // degrees per frame
  Axis RotateAxis = Axis::X;

  void Update() override;
};
