// A ramp that turns: the player's car that drives on is parented under the
// ramp (keeping its world pose) and detached again when it leaves. The ramp's
// own turning comes from a motion script on a kinematic Rigidbody, which the
// physics world gives the velocity of its move. Being parented is what makes
// the car's wheels grip that moving deck (the raycast vehicle then works
// against the deck's surface velocity, which carries the car round); the
// physics world does not move the car's body a second time when only the
// ramp above it in the transform tree moved.
#pragma once

#include "platform/core/component.h"

class RotatingRamp : public sky::Component {
  SKY_COMPONENT(RotatingRamp, sky::Component)
 public:
  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;
};
