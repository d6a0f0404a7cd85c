// A small nitro top-up: the player's car gains `NosValue` (no cap, so NoS may
// pass 100) and the pickup is gone for the rest of the level.
#pragma once

#include "platform/core/component.h"

namespace sky {
class VehicleController;
}

class NosPlusTrigger : public sky::Component {
  SKY_COMPONENT(NosPlusTrigger, sky::Component)
 public:
  float NosValue = 10;  // nitro added per pickup
  sky::Ref<sky::VehicleController> controllerV3;

  void OnTriggerEnter(sky::Collider* other) override;
};
