// Moves 1 unit along its own forward axis every frame (background traffic
// that drives out of the shot); scenery only.
#pragma once

#include "platform/core/component.h"

class mivngscript : public sky::Component {
  SKY_COMPONENT(mivngscript, sky::Component)
 public:
  void Update() override;
};
