// Removes a designer-chosen object (scenery the camera would clip through)
// 1 s after the player's car has passed.
#pragma once

#include "platform/core/component.h"

class CinimaticCameraOff : public sky::Component {
  SKY_COMPONENT(CinimaticCameraOff, sky::Component)
 public:
  sky::Ref<sky::GameObject> parentSceneObject;

  void OnTriggerEnter(sky::Collider* other) override;
};
