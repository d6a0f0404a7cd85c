// What a car throws off as it drives: tyre smoke where a wheel slides, skid
// marks on the ground under it, a flame from the exhaust while the nitro
// burns, dust and a light camera shake when it lands hard. It only reads the
// controller and its wheels; every effect is a particle system or line in
// the car's template, optional, so a designer tunes how each looks.
//
// Content fields: "wheels" (WheelColliders), "smoke" (one ParticleSystem per
// wheel, same order), "skids" (one LineRenderer per wheel, same order),
// "flame", "dust" (ParticleSystems), "slipForSmoke" (0..1 sideways slip),
// "hardLanding" (m/s downwards at touch-down), "shake" (metres).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace sky {

class LineRenderer;
class ParticleSystem;
class VehicleController;
class WheelCollider;

class VehicleEffects : public Component {
  SKY_COMPONENT(VehicleEffects, Component)
 public:
  std::vector<Ref<WheelCollider>> wheels;
  std::vector<Ref<ParticleSystem>> smoke;
  std::vector<Ref<LineRenderer>> skids;
  Ref<ParticleSystem> flame;
  Ref<ParticleSystem> dust;
  float slipForSmoke = 0.35f;  // sideways slip (0..1) from which a tyre smokes
  float hardLanding = 6.0f;    // m/s downwards at touch-down that raises dust and shakes
  float shake = 0.25f;         // metres of camera shake at twice hardLanding
  int skidPoints = 48;         // points kept per skid mark (the oldest go first)

  void Start() override;
  void Update() override;

 private:
  bool airborne_ = false;
  float airTime_ = 0;
  float fallSpeed_ = 0;
  std::vector<bool> sliding_;
};

}  // namespace sky
