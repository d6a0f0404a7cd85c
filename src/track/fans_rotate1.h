// Fan blades: 300 degrees a second about the local z axis.
#pragma once

#include "platform/core/component.h"

class FansRotate1 : public sky::Component {
  SKY_COMPONENT(FansRotate1, sky::Component)
 public:
  void Update() override;
};
