// A full nitro refill on the track: any car that drives in gets NoS 100 and
// a 2.5 s boost burst; the player's car also has its nitro button pressed
// (it stays pressed until the player lets go) and is counted in the level's
// `nosCount`. The pickup stays: every pass refills again.
#pragma once

#include "platform/core/component.h"
#include "track/part_counter.h"

namespace sky {
class VehicleController;
}
class HUDListnerController;
class GameActionManager;

class NosTrigger : public sky::Component {
  SKY_COMPONENT(NosTrigger, sky::Component)
 public:
  sky::Ref<sky::VehicleController> controllerV3;  // the last car that touched it
  sky::Ref<HUDListnerController> uiController;    // the on-screen nitro button
  sky::Ref<GameActionManager> gamePlayManager;    // found when created

  void Awake() override;
  void OnDisable() override;
  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;
  void SetPressingFalse();

 private:
  sky::Routine ResetValue(sky::Ref<sky::VehicleController> controller);
  track::PartCounter parts_;
};
