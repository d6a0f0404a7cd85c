// A follow camera: after everything has moved each frame it sits at
// `target` + (-6, 2, 0) in world axes, its rotation left as it is.
#pragma once

#include "platform/core/component.h"

class LookAt : public sky::Component {
  SKY_COMPONENT(LookAt, sky::Component)
 public:
  sky::Ref<sky::Transform> target;

  void LateUpdate() override;
  void CameraAnimationEvent();  // an animation-event hook; does nothing
};
