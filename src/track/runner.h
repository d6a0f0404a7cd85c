// A figure that sets off along the world's forward axis and speeds up to
// just over 1 unit per frame. The step is per frame by design (a background
// runner that leaves the shot); it is scenery only.
#pragma once

#include "platform/core/component.h"

class Runner : public sky::Component {
  SKY_COMPONENT(Runner, sky::Component)
 public:
  float speed = 0.01f;     // metres per frame
  float acceleration = 1;  // speed gained per second while below 1

  void Update() override;
};
