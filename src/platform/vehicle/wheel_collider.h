// One wheel of a VehicleController: a component on its own child object of
// the vehicle, placed where the top of the suspension is (the spring hangs
// straight down from it in the car's frame). Wheels are ray casts, not
// colliders, so they never show up in trigger or collision events; the car's
// body collider does.
#pragma once

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace sky {

class VehicleController;

// Where a wheel touches the ground.
struct WheelHit {
  Vec3 point{0.0f};   // world
  Vec3 normal{0.0f};  // of the ground, world
  Collider* collider = nullptr;  // what it stands on (null when it is gone)
  float force = 0;          // N, the spring's push this step
  float sidewaysSlip = 0;   // 0 gripping .. 1 sliding
};

class WheelCollider : public Component {
  SKY_COMPONENT(WheelCollider, Component)
 public:
  float radius = 0.36f;              // metres
  float suspensionDistance = 0.4f;   // metres, spring length at rest (also its full travel)
  float suspensionStiffness = 70.0f; // spring rate per kg of car: (N/m)/kg
  float dampingCompression = 4.0f;   // damper per kg of car while compressing: (N·s/m)/kg
  float dampingRelaxation = 5.5f;    // damper per kg of car while extending: (N·s/m)/kg
  float frictionSlip = 2.4f;         // tyre grip: greatest tyre force over load
  float rollInfluence = 0.12f;       // 0: side forces act at the road (roll), 1: at the centre of mass
  float maxSuspensionForce = 90000;  // N
  bool steer = false;      // turned by the steering
  bool motor = false;      // driven by the engine
  bool handbrake = false;  // held by the handbrake
  Ref<Transform> model;    // the drawn wheel, posed each frame (optional)

  bool isGrounded() const;
  // False (and `hit` untouched) while the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  float rpm() const;            // turns per minute, forward positive
  float steerAngle() const;     // degrees, right positive
  float compression() const;    // 0 at rest length .. 1 fully compressed

  VehicleController* controller() const;

  // A destroyed wheel makes its car rebuild its raycast vehicle without it.
  void OnDestroy() override;

 private:
  friend class VehicleController;
  Ref<VehicleController> controller_;
  int index_ = -1;
};

}  // namespace sky
