// Airborne aid for a vehicle: from half a second after all its wheels leave
// the ground, the car is turned toward the world's upright rest rotation with
// a slight slow motion (0.92) that ends 2 s after the last step. It also
// carries the restart and camera-cycle buttons, and shows `levelPanel` at a
// "Complete" volume.
//
// It writes the shared time scale on every airborne physics step and turns the car
// toward world identity, so it fights the cinematic and finish slow motion and
// the stunt re-alignment: only put it on vehicles that play in scenes without
// those (the showroom and test scenes), never on a level's stunt car.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/wheel_collider.h"

class SetCarBehaviour : public sky::Component {
  SKY_COMPONENT(SetCarBehaviour, sky::Component)
 public:
  bool isSetting = false;  // the car has reached a "Complete" volume
  std::vector<sky::Ref<sky::WheelCollider>> wheelColliders;
  sky::Ref<sky::GameObject> levelPanel;  // shown at the "Complete" volume
  sky::WheelHit wheelHit;                // scratch for the contact query

  void FixedUpdate() override;
  void OnTriggerEnter(sky::Collider* other) override;

  // True as soon as one wheel, in array order, touches the ground.
  bool IsGrounded();
  void CarRotSet();  // one upright-turning step; delayed call "CarRotSet"
  void Set();        // time scale 1; delayed call "Set"
  void ResetButton();
  void ChangeCamera();
  void RevertCamera();
};
