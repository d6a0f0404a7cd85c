// Starts a cut-scene (activates its object, whose timeline plays on awake)
// the first time the player's car drives into the volume.
#pragma once

#include "platform/core/component.h"

class CutSceneTrigger : public sky::Component {
  SKY_COMPONENT(CutSceneTrigger, sky::Component)
 public:
  sky::Ref<sky::GameObject> cutScene;
  bool played = false;

  void OnTriggerEnter(sky::Collider* other) override;
};
