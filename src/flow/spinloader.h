// A button target that opens the prize wheel.
#pragma once

#include "platform/core/component.h"

class spinloader : public sky::Component {
  SKY_COMPONENT(spinloader, sky::Component)
 public:
  void loadspin();
};
