// The opening shot of a level: when its object is activated the game slows
// to half speed and the camera flies from its start pose to one of the side
// markers (picked at random), always turned toward the player's car. On
// MoveCameraBack (the countdown's end, the skip button) it flies back into
// the chase camera's pose; once there, normal time resumes, the colour grade
// comes back on and the intro rig is hidden, leaving the chase camera to go
// on from the same pose.
//
// Every frame in a moving state a new tween starts toward the current goal
// and the durations shrink, so the camera speeds up onto its goal. The
// markers share the camera's parent space: the rig sits under the chase
// camera, whose pose is the camera's local origin.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"

class ColorCorrectionEffect;

class LookAtVehicleCam : public sky::Component {
  SKY_COMPONENT(LookAtVehicleCam, sky::Component)
 public:
  enum class CameraMoveSate { AtStart = 0, MoveCameraUp = 1, MoveCameraBack = 2, DoNoting = 3 };

  sky::Ref<sky::Transform> lookAttarget;            // the player's car
  sky::Ref<sky::Transform> VehicleCameraTransform;  // the chase camera
  std::vector<sky::Ref<sky::Transform>> sidePosTransform;
  float moveDuration = 1;  // seconds of each new move tween
  CameraMoveSate cameraMoveSate = CameraMoveSate::AtStart;
  sky::Ref<sky::Transform> parentObject;  // the intro rig, hidden when the fly-back ends
  sky::Ref<ColorCorrectionEffect> colorCorrection;
  float waitTime = 0;
  int32_t posNo = 0;  // -1: no side marker to fly to

  void OnEnable() override;
  void Update() override;

  void FindObjects();
  void AtStart();
  void MoveCameraBack();
  void DurationIncrese();

 private:
  sky::Routine WaitForMove();
  void HandOver();
  int slowFrames_ = 0;
  bool handOverPending_ = false;
};
