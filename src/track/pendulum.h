// Swings its object about its own z axis between z + angle and z - angle,
// slowing at both ends like a real pendulum. It hits the car only through
// its collider; put a kinematic Rigidbody on it so that the swing pushes.
#pragma once

#include "platform/core/component.h"
#include "platform/math/math.h"

class Pendulum : public sky::Component {
  SKY_COMPONENT(Pendulum, sky::Component)
 public:
  float angle = 90;   // degrees either side of the start
  float speed = 1.5f; // radians per second of the swing's phase
  sky::Quat qStart = sky::math::Identity(), qEnd = sky::math::Identity();
  float startTime = 0;  // seconds of swing (physics steps)

  void Awake() override;
  void FixedUpdate() override;
  void resetTimer();
};
