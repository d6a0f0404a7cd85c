/*
 * Tests whether a touching collider belongs to the player's car; a null argument yields false or
 * null.
 */
#include "track/track_touch.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"

namespace track {

bool IsPlayerByTag(const sky::Collider* c) { return c && c->gameObject() && c->gameObject()->CompareTag("Player"); }

sky::VehicleController* ControllerAbove(const sky::Collider* c, bool needParent) {
  if (!c || !c->gameObject()) return nullptr;
  sky::GameObject* g = c->gameObject();
  if (needParent && !g->parent()) return nullptr;
  return g->GetComponentInParent<sky::VehicleController>();
}

// The tag is read from the controller's object, so a child collider needs no tag of its own.
bool IsPlayerController(const sky::VehicleController* v) {
  return v && v->gameObject() && v->gameObject()->CompareTag("Player");
}

}  // namespace track
