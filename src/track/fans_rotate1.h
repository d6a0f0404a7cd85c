// Fan blades: 300 degrees a second about the local z axis.
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"

class FansRotate1 : public sky::Component {
  SKY_COMPONENT(FansRotate1, sky::Component)
 public:
  void FixedUpdate() override;
};
