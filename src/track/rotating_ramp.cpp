/*
 * Entry and exit apply the same player test, so other objects on the ramp are never reparented.
 */
#include "track/rotating_ramp.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "track/track_touch.h"

SKY_REGISTER(RotatingRamp) {}

void RotatingRamp::OnTriggerEnter(sky::Collider* other) {
  if (!track::IsPlayerByTag(other)) return;
  other->transform()->SetParent(transform(), true);
}

void RotatingRamp::OnTriggerExit(sky::Collider* other) {
  if (!track::IsPlayerByTag(other)) return;
  // A car that has since been parented elsewhere is left where it is.
  if (other->transform()->parent() == transform()) other->transform()->SetParent(nullptr, true);
}
