// A ramp that turns: the player's car that drives on is parented under the
// ramp (keeping its world pose) and detached again when it leaves. The ramp's
// own turning comes from a motion script on a kinematic Rigidbody. The car's
// wheels are ray casts that treat whatever they stand on as fixed ground, so
// contact alone would hold the car still while the deck turned under it: the
// parenting is what carries it, and the physics world moves the car's body
// with its transform every step (its velocity kept), so the car rides the
// ramp in the simulation, not only in the drawing.
#pragma once

#include "platform/core/component.h"

class RotatingRamp : public sky::Component {
  SKY_COMPONENT(RotatingRamp, sky::Component)
 public:
  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;
};
