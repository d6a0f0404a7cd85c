// The self-contained finish and fail of levels with lower-case "finish",
// "fail" and "active" volumes; a component on the vehicle.
#pragma once

#include "platform/core/component.h"

class Complete_script : public sky::Component {
  SKY_COMPONENT(Complete_script, sky::Component)
 public:
  static inline sky::Ref<Complete_script> instance;  // set when it starts

  sky::Ref<sky::GameObject> CompletePanal;
  sky::Ref<sky::GameObject> Failpanal;
  sky::Ref<sky::GameObject> SkipLevelPanel;  // offered for 5 s after a failure
  sky::Ref<sky::GameObject> camera;          // fixed camera for "active" volumes
  sky::Ref<sky::GameObject> vehiclecam;
  bool SkippedBool = false;  // a failure counts as a win
  bool temp = true;          // the win reward is still to pay
  int a = 0;                 // career unlock count read at the finish volume

  void Start() override;
  void OnTriggerEnter(sky::Collider* other) override;

  void complete();
  void fail();
  void Failed();

 private:
  bool finishSeen_ = false;
};
