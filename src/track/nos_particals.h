// The two exhaust flames of a car, started on every physics step in which the
// controller burns nitro. They are stopped when created and nothing here stops
// them again: the flame effects are made non-looping with a short cycle, so
// they die out by themselves a moment after the nitro stops.
#pragma once

#include "platform/core/component.h"

namespace sky {
class ParticleSystem;
}

class NosParticals : public sky::Component {
  SKY_COMPONENT(NosParticals, sky::Component)
 public:
  static inline sky::Ref<NosParticals> instance;

  sky::Ref<sky::ParticleSystem> Nos1, Nos2;  // the flames (designer-set)
  sky::Ref<sky::ParticleSystem> Ps1, Ps2;    // the ones driven, taken from Nos1 and Nos2

  void Awake() override;
  void LoopingOnOF();
};
