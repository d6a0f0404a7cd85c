// The showroom cameras: a free orbit around the vehicle driven by the
// joystick axes (on a desktop a mouse drag and the right stick feed the same
// axes), a camera that glides to a viewpoint, and a slowly spinning rig.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class Rigidbody;
}

class VehicleSelCameraHandler : public sky::Component {
  SKY_COMPONENT(VehicleSelCameraHandler, sky::Component)
 public:
  sky::Ref<sky::Transform> target;
  int lineOfSightMask = 0;  // layer bits that block the view
  float smoothTime = 0.15f;
  float smoothRotate = 0.1f;
  float xSensitivity = 150;
  float ySensitivity = 150;
  float yMinLimit = 10;
  float yMaxLimit = 60;
  bool updatePosition = false;
  float cameraDistance = 2.5f;
  sky::Vec3 targetOffset{0.0f};
  bool visibleMouseCursor = true;
  std::string CamHorizontal = "Horizontal";
  std::string CamVertical = "Vertical";
  // Desktop: degrees of joystick travel per pixel of mouse drag, as axis units.
  float mouseDragScale = 0.02f;

  sky::Ref<sky::Rigidbody> controller;
  float x = 0, y = 0;
  float xSmooth = 0, ySmooth = 0;
  float xSmooth2 = 0, ySmooth2 = 0;
  float distance = 10;
  sky::Vec3 targetPos{0.0f};
  float xVelocity = 0, yVelocity = 0, xSmooth2Velocity = 0, ySmooth2Velocity = 0, distanceVelocity = 0;
  sky::Vec3 posVelocity{0.0f};

  void Start() override;
  void LateUpdate() override;
  void Initialize();
  void FreeMovement_Camera_Update();
  static float ClampAngle(float angle, float min, float max);
  static float CameraMotion(float speed, float angle);
  float AdjustLineOfSight(sky::Vec3 from, sky::Vec3 direction);

 private:
  float Axis(const std::string& name, bool horizontal) const;
};

class StoreCamera : public sky::Component {
  SKY_COMPONENT(StoreCamera, sky::Component)
 public:
  sky::Ref<sky::Transform> target;
  float distance = 0;
  void Update() override;
};

class CarSelectionCam : public sky::Component {
  SKY_COMPONENT(CarSelectionCam, sky::Component)
 public:
  float speed = 5;  // degrees per second
  sky::Ref<sky::Transform> currentTarget;
  bool start = false;
  void Update() override;
};
