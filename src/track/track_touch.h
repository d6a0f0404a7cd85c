// How the track's pickups and hazards tell the player's car from anything
// else that touches them. Two rules are in use, and each component says which:
// by tag (the touching collider's own object is tagged "Player") and by
// controller (a VehicleController on the collider's object or above it, and
// that controller's object tagged "Player").
#pragma once

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"

namespace track {

inline bool IsPlayerByTag(const sky::Collider* c) {
  return c && c->gameObject() && c->gameObject()->CompareTag("Player");
}

// The controller above the touching collider, or null when the collider's
// object has no parent or no controller sits on it or above it. A car's body
// collider may sit on its root (no parent): that is the rule as the pickups
// use it, so the root's own controller is only found through a parent.
inline sky::VehicleController* ControllerAbove(const sky::Collider* c, bool needParent = true) {
  if (!c || !c->gameObject()) return nullptr;
  sky::GameObject* g = c->gameObject();
  if (needParent && !g->parent()) return nullptr;
  return g->GetComponentInParent<sky::VehicleController>();
}

inline bool IsPlayerController(const sky::VehicleController* v) {
  return v && v->gameObject() && v->gameObject()->CompareTag("Player");
}

}  // namespace track
