// Fan blades: 100 degrees a second about the local y axis.
#pragma once

#include "platform/core/component.h"

class FansRotate : public sky::Component {
  SKY_COMPONENT(FansRotate, sky::Component)
 public:
  void Update() override;
};
