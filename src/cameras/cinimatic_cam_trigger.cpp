/*
 * Switches ringObject on when the player's vehicle enters the trigger fast enough; nothing here
 * switches it off again.
 */
#include "cameras/cinimatic_cam_trigger.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "track/track_touch.h"

SKY_REGISTER(CinimaticCamTrigger) {
  t.Field("ringObject", &CinimaticCamTrigger::ringObject);
  t.Field("controllerV3", &CinimaticCamTrigger::controllerV3);
}

namespace {
constexpr float kRingSpeed = 100;  // km/h, strictly above
}

void CinimaticCamTrigger::OnTriggerEnter(sky::Collider* other) {
  sky::VehicleController* v = track::ControllerAbove(other);
  if (!v) return;
  // Set for whichever vehicle enters, at any speed, before the player and speed checks.
  controllerV3 = v;
  if (track::IsPlayerController(v) && v->speed > kRingSpeed && ringObject) ringObject->SetActive(true);
}
