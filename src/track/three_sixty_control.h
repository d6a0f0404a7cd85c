// A 360-degree loop's inner point: the car gets heavier (mass 500) and its
// speed value rises by 20, so that it holds the loop. Nothing restores the
// mass: the car keeps 500 for the rest of the level.
#pragma once

#include "platform/core/component.h"
#include "track/part_counter.h"

namespace sky {
class VehicleController;
}

class ThreeSixtyControl : public sky::Component {
  SKY_COMPONENT(ThreeSixtyControl, sky::Component)
 public:
  bool InnerPoint = false;
  sky::Ref<sky::VehicleController> controllerV3;

  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;

 private:
  track::PartCounter parts_;
};
