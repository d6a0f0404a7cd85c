/*
 * Holds the scene's current player vehicle and cameras behind a static handle. Registration fills
 * empty slots, and Awake searches for objects that existed before the manager, so creation order
 * does not matter.
 */
#include "platform/vehicle/vehicle_scene_manager.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sky {

Ref<VehicleSceneManager> VehicleSceneManager::instance;

SKY_REGISTER(VehicleSceneManager) {
  t.Field("activePlayerVehicle", &VehicleSceneManager::activePlayerVehicle);
  t.Field("activePlayerCamera", &VehicleSceneManager::activePlayerCamera);
  t.Field("activeMainCamera", &VehicleSceneManager::activeMainCamera);
}

VehicleSceneManager::VehicleSceneManager() { instance = this; }

void VehicleSceneManager::Awake() {
  instance = this;
  // Vehicles and cameras created before the manager (earlier in the file).
  if (!activePlayerVehicle)
    for (VehicleController* v : GameObject::FindObjectsOfType<VehicleController>()) RegisterVehicle(v);
  if (!activePlayerCamera)
    for (VehicleCamera* c : GameObject::FindObjectsOfType<VehicleCamera>()) RegisterCamera(c);
}

// A tagged vehicle replaces an untagged one, but never another tagged one: untagged A, tagged B,
// tagged C leaves B active.
void VehicleSceneManager::RegisterVehicle(VehicleController* v) {
  VehicleController* cur = activePlayerVehicle.get();
  if (!cur || (v->CompareTag("Player") && !cur->CompareTag("Player"))) activePlayerVehicle = v;
}

void VehicleSceneManager::RegisterCamera(VehicleCamera* c) {
  if (activePlayerCamera) return;
  activePlayerCamera = c;
  // A main camera set beforehand is kept; otherwise the camera's own object stands in when it
  // names no cameraObject.
  if (!activeMainCamera) activeMainCamera = c->cameraObject ? c->cameraObject : Ref<GameObject>(c->gameObject());
}

// Replaces the current vehicle outright, without the tag test of RegisterVehicle.
void VehicleSceneManager::SetActivePlayerVehicle(VehicleController* v) { activePlayerVehicle = v; }

}  // namespace sky
