/*
 * Deactivates the listed fire balls once a collider of the player's car leaves the volume; other
 * cars and loose objects change nothing.
 */
#include "track/fire_ball_trigger.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "track/track_touch.h"

SKY_REGISTER(FireBallTrigger) {
  t.Field("fireBalls", &FireBallTrigger::fireBalls);
  t.Field("controllerV3", &FireBallTrigger::controllerV3);
}

// Parts need no counting: later ones leaving just repeat the same switch-off.
void FireBallTrigger::OnTriggerExit(sky::Collider* other) {
  sky::VehicleController* v = track::ControllerAbove(other);
  if (!v || !track::IsPlayerController(v)) return;
  controllerV3 = v;
  for (auto& f : fireBalls)
    if (f) f->SetActive(false);
}
