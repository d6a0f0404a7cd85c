/*
 * Boosts the player's car at a loop trigger; on entry the player check runs before the part
 * counter, so other colliders are not counted.
 */
#include "track/three_sixty_control.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "track/track_touch.h"

SKY_REGISTER(ThreeSixtyControl) {
  t.Field("InnerPoint", &ThreeSixtyControl::InnerPoint);
  t.Field("controllerV3", &ThreeSixtyControl::controllerV3);
}

// Exits go unfiltered, so the counter is also told of colliders that entry turned away.
void ThreeSixtyControl::OnTriggerExit(sky::Collider* other) { parts_.Exit(other); }

void ThreeSixtyControl::OnTriggerEnter(sky::Collider* other) {
  sky::VehicleController* v = track::ControllerAbove(other);
  if (!v || !track::IsPlayerController(v)) return;
  // Once per pass of the car, not once per part of it.
  if (!parts_.Enter(other)) return;
  controllerV3 = v;
  if (!InnerPoint) return;
  if (sky::Rigidbody* rb = v->rigidbody()) rb->mass = 500;
  v->speed += 20;
}
