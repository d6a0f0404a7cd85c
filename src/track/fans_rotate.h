// Fan blades: 100 degrees a second about the local y axis.
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"

class FansRotate : public sky::Component {
  SKY_COMPONENT(FansRotate, sky::Component)
 public:
  void FixedUpdate() override;
};
