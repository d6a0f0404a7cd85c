// An orbit camera: circles the world z axis in the plane z = -10, turned
// toward `target` when it has one.
#pragma once

#include "platform/core/component.h"

class CameraLookAt : public sky::Component {
  SKY_COMPONENT(CameraLookAt, sky::Component)
 public:
  sky::Ref<sky::GameObject> target;
  float radius = 10;  // metres
  float vel = 5;      // radians per second

  void Start() override;
  void Update() override;

 private:
  double startTime_ = 0;
};
