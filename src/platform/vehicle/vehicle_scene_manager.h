// Which vehicle and cameras are the player's right now. One per scene; the
// first VehicleController tagged "Player" (or the first at all, when none is
// tagged) and the first VehicleCamera register themselves when created.
#pragma once

#include "platform/core/component.h"

namespace sky {

class VehicleController;
class VehicleCamera;

class VehicleSceneManager : public Component {
  SKY_COMPONENT(VehicleSceneManager, Component)
 public:
  static Ref<VehicleSceneManager> instance;

  Ref<VehicleController> activePlayerVehicle;
  Ref<VehicleCamera> activePlayerCamera;
  // The object of the camera that draws the player's view (the chase camera's).
  Ref<GameObject> activeMainCamera;

  VehicleSceneManager();
  void Awake() override;
  void RegisterVehicle(VehicleController* v);
  void RegisterCamera(VehicleCamera* c);
  void SetActivePlayerVehicle(VehicleController* v);
};

}  // namespace sky
