// Switches a laser's beam (the LineRenderer on the same object) on and off on
// a fixed cycle of scaled time, counted in physics steps so that the gate is
// the same at every frame rate.
#pragma once

#include "platform/core/component.h"

class BeamCycle : public sky::Component {
  SKY_COMPONENT(BeamCycle, sky::Component)
 public:
  float onSeconds = 2;   // beam on
  float offSeconds = 2;  // beam off
  float phase = 0;       // seconds into the cycle at the start

  void FixedUpdate() override;
};
