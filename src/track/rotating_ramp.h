// A ramp that turns: the player's car that drives on is parented under the
// ramp (keeping its world pose) and detached again when it leaves. The ramp's
// own turning comes from a motion script on a kinematic Rigidbody, so the
// physics carries the car by contact; the parenting keeps it in the ramp's
// frame for anything that reads the transform tree.
#pragma once

#include "platform/core/component.h"

class RotatingRamp : public sky::Component {
  SKY_COMPONENT(RotatingRamp, sky::Component)
 public:
  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;
};
