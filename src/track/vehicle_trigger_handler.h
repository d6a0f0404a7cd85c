// Sits on the player vehicle's root beside its StuntVehicleController and
// rigid body, and reacts to the tagged trigger volumes of the track: the win
// and the failure, checkpoints, cinematic slow-motion views, the stunt flags
// of the controller and the time scale of the animal volumes.
//
// The finish: slow motion, the camera glides onto the vehicle's
// "CamPosition" child, the car brakes to rest in steps (StopCar) and the
// level's finish camera effect takes over.
#pragma once

#include <cstdint>
#include <map>

#include <cstdint>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class Rigidbody;
class Collider;
}  // namespace sky

class VehicleTriggerHandler : public sky::Component {
  SKY_COMPONENT(VehicleTriggerHandler, sky::Component)
 public:
  // The level's one handler, set when created; the camera's cinematic switch
  // reads the three flags below through it.
  static inline sky::Ref<VehicleTriggerHandler> instance;

  bool cenamaticLeft = false;    // cinematic view in CINEMATIC mode; cleared by the switch-back
  bool cenamticTop = false;      // cinematic view in TOP mode; cleared by the switch-back
  bool missionComplete = false;  // slow motion 0.25 instead of 0.3 from now on in this level
  sky::Ref<sky::Rigidbody> rb;   // the vehicle's body, fetched when created
  int32_t count = 5;             // braking steps left in the finish stop
  bool vehicleCamMoving = false; // the finish camera glide is running
  sky::Ref<sky::Transform> camTransform;  // where the glide ends: child "CamPosition"
  float lerpTime = 0;            // progress of the glide; grows by scaled frame time

  VehicleTriggerHandler();
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;

  // One step of the finish stop; only ever started as the delayed call "StopCar".
  void StopCar();

 private:
  // Parts of the car inside each volume (key: the volume's slot and generation).
  std::map<uint64_t, int> insideCount_;
  void FinishSequence(sky::GameObject* trigger);
  void CinematicBurst();
  void PassRetryPoint(sky::GameObject* trigger);
};
