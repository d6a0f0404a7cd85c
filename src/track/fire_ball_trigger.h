// The zone of a set of fire balls: driving out of it switches them off for
// good. Entering does nothing.
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace sky {
class VehicleController;
}

class FireBallTrigger : public sky::Component {
  SKY_COMPONENT(FireBallTrigger, sky::Component)
 public:
  std::vector<sky::Ref<sky::GameObject>> fireBalls;
  sky::Ref<sky::VehicleController> controllerV3;

  void OnTriggerExit(sky::Collider* other) override;
};
