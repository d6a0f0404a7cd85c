/*
 * Adds a yaw step to the body's Euler angles while CarFlipOver is set and stopRotation is not.
 */
#include "track/car_flip.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"

SKY_REGISTER(CarFlip) {
  t.Field("rotationSpeed", &CarFlip::rotationSpeed);
  t.Field("stopRotation", &CarFlip::stopRotation);
  t.Field("CarFlipOver", &CarFlip::CarFlipOver);
}

void CarFlip::Awake() { rb = GetComponent<sky::Rigidbody>(); }

void CarFlip::FixedUpdate() {
  if (!CarFlipOver || stopRotation || !rb) return;
  sky::Vec3 e = sky::math::ToEuler(rb->rotation());
  // At 10 degrees a second, a 0.02 s step adds 0.2.
  e.y += rotationSpeed * sky::Time::fixedDeltaTime();
  rb->SetRotation(sky::math::Euler(e));
}
