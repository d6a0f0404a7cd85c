// How the track's pickups and hazards tell the player's car from anything
// else that touches them. Two rules are in use, and each component says which:
// by tag (the touching collider's own object is tagged "Player") and by
// controller (a VehicleController on the collider's object or above it, and
// that controller's object tagged "Player").
#pragma once

namespace sky {
class Collider;
class VehicleController;
}  // namespace sky

namespace track {

bool IsPlayerByTag(const sky::Collider* c);

// The controller above the touching collider, or null when the collider's
// object has no parent or no controller sits on it or above it. A car's body
// collider may sit on its root (no parent): that is the rule as the pickups
// use it, so the root's own controller is only found through a parent.
sky::VehicleController* ControllerAbove(const sky::Collider* c, bool needParent = true);

bool IsPlayerController(const sky::VehicleController* v);

}  // namespace track
