// Swings its object about its own z axis between z + angle and z - angle,
// slowing at both ends like a real pendulum. It hits the car only through
// its collider; put a kinematic Rigidbody on it so that the swing pushes.
#pragma once

#include "platform/core/component.h"
#include "platform/math/vec.h"

class Pendulum : public sky::Component {
  SKY_COMPONENT(Pendulum, sky::Component)
 public:
  float angle = 90;   // degrees either side of the start
  float speed = 1.5f; // radians per second of the swing's phase
  float startTime = 0;  // seconds of swing (physics steps)

  // The swing's end rotations, worked out in Awake.
  sky::Quat qStart() const;
  sky::Quat qEnd() const;

  void Awake() override;
  void FixedUpdate() override;
  void resetTimer();

 private:
  // Held as x, y, z, w: a rotation held by value would make every includer
  // read the whole of the quaternion maths.
  sky::Vec4 start_{0, 0, 0, 1}, end_{0, 0, 0, 1};
};
