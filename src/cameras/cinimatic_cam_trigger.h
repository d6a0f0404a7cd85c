// A ring effect shown when the player's car goes through the volume fast
// (above 100 km/h).
#pragma once

#include "platform/core/component.h"

namespace sky {
class VehicleController;
}

class CinimaticCamTrigger : public sky::Component {
  SKY_COMPONENT(CinimaticCamTrigger, sky::Component)
 public:
  sky::Ref<sky::GameObject> ringObject;
  sky::Ref<sky::VehicleController> controllerV3;

  void OnTriggerEnter(sky::Collider* other) override;
};
