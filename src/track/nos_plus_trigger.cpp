#include "track/nos_plus_trigger.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "track/track_touch.h"

SKY_REGISTER(NosPlusTrigger) {
  t.Field("NosValue", &NosPlusTrigger::NosValue);
  t.Field("controllerV3", &NosPlusTrigger::controllerV3);
}

void NosPlusTrigger::OnTriggerEnter(sky::Collider* other) {
  // Deactivated by the first part of the car in: later parts of the same
  // pass find it gone and add nothing.
  if (!gameObject()->activeInHierarchy()) return;
  sky::VehicleController* v = track::ControllerAbove(other);
  if (!v) return;
  controllerV3 = v;
  if (!track::IsPlayerController(v)) return;
  v->NoS += NosValue;
  gameObject()->SetActive(false);
}
