/*
 * Turns the body a little further each physics step, aiming from its current rotation.
 */
#include "track/car_flip.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "track/attitude.h"

SKY_REGISTER(CarFlip) {
  t.Field("rotationSpeed", &CarFlip::rotationSpeed);
  t.Field("stopRotation", &CarFlip::stopRotation);
  t.Field("CarFlipOver", &CarFlip::CarFlipOver);
}

void CarFlip::Awake() { rb = GetComponent<sky::Rigidbody>(); }

void CarFlip::FixedUpdate() {
  if (!CarFlipOver || stopRotation || !rb) return;
  // A turn about the world's vertical, given to the body to integrate.
  float step = sky::Time::fixedDeltaTime();
  // At 10 degrees per second and a 0.02 s step this is 0.2 degrees; multiplying on the left keeps
  // the axis vertical when the body tilts.
  sky::Quat spin = sky::math::AngleAxis(rotationSpeed * step, sky::Vec3(0, 1, 0));
  track::TurnToward(*rb, spin * rb->rotation(), step);
}
