// Shortens the camera's view distance on weaker devices: 500 m on the top
// graphics level, 250 m on the middle one, 150 m below.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Camera;
}

class CameraFarSet : public sky::Component {
  SKY_COMPONENT(CameraFarSet, sky::Component)
 public:
  sky::Ref<sky::Camera> cam;

  void Start() override;
  void Update() override;
  // The far distance for a graphics level (0 top, 1 middle, other values low).
  static float FarFor(int graphicLevel);
};
