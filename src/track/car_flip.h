// Spins a rigid body about its vertical axis while `CarFlipOver` is set
// (a showroom turntable car, a spinning prop).
// Moved in the physics steps by the step length: it carries a collider the car
// can meet, so it has to be in the same place at the same step at any frame rate.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Rigidbody;
}

class CarFlip : public sky::Component {
  SKY_COMPONENT(CarFlip, sky::Component)
 public:
  sky::Ref<sky::Rigidbody> rb;  // fetched when created
  float rotationSpeed = 10;     // degrees per second
  bool stopRotation = false;
  bool CarFlipOver = false;

  void Awake() override;
  void FixedUpdate() override;
};
