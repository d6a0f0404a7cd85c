/*
 * Runs the intro camera as a small state machine stepped by Update. OnEnable resolves the two
 * transforms and calls AtStart, whose coroutine enters MoveCameraUp; MoveCameraBack starts the
 * return leg and HandOver ends it. cameraMoveSate picks the branch that runs, while slowFrames_
 * and handOverPending_ carry the frame parity that decides when HandOver may run. If either
 * transform is still missing after the lookup, OnEnable starts nothing and the time scale is left
 * alone.
 */
#include "cameras/look_at_vehicle_cam.h"

#include <algorithm>

#include "cameras/color_correction_effect.h"
#include "platform/core/codecs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"

SKY_REGISTER(LookAtVehicleCam) {
  using L = LookAtVehicleCam;
  sky::RegisterEnum<L::CameraMoveSate>({{"AtStart", 0}, {"MoveCameraUp", 1}, {"MoveCameraBack", 2}, {"DoNoting", 3}});
  t.Field("lookAttarget", &L::lookAttarget);
  t.Field("VehicleCameraTransform", &L::VehicleCameraTransform);
  t.Field("sidePosTransform", &L::sidePosTransform);
  t.Field("moveDuration", &L::moveDuration);
  t.Field("cameraMoveSate", &L::cameraMoveSate);
  t.Field("parentObject", &L::parentObject);
  t.Field("colorCorrection", &L::colorCorrection);
  t.Field("waitTime", &L::waitTime);
  t.Field("posNo", &L::posNo);
  t.Method("MoveCameraBack", &L::MoveCameraBack);
  t.Method("AtStart", &L::AtStart);
}

namespace {
constexpr float kIntroTimeScale = 0.5f;
constexpr float kShortenEvery = 0.25f;  // scaled seconds
constexpr float kShortenBy = 0.1f;      // seconds of tween
constexpr float kLookSeconds = 1.0f;
constexpr float kTurnBackSeconds = 0.9f;
constexpr float kArrivedDistance = 0.2f;  // metres, strict
constexpr float kArrivedAngle = 1.0f;     // degrees, strict
}  // namespace

void LookAtVehicleCam::OnEnable() {
  if (!lookAttarget || !VehicleCameraTransform) FindObjects();
  if (lookAttarget && VehicleCameraTransform) AtStart();
}

void LookAtVehicleCam::FindObjects() {
  sky::VehicleSceneManager* m = sky::VehicleSceneManager::instance.get();
  if (!m) return;
  if (!lookAttarget && m->activePlayerVehicle) lookAttarget = m->activePlayerVehicle->transform();
  if (!VehicleCameraTransform && m->activeMainCamera) VehicleCameraTransform = m->activeMainCamera->transform();
}

void LookAtVehicleCam::AtStart() {
  cameraMoveSate = CameraMoveSate::AtStart;
  // No markers: the camera keeps its start pose and only turns to the car.
  posNo = sidePosTransform.empty() ? -1 : sky::Random::Range(0, static_cast<int>(sidePosTransform.size()));
  if (colorCorrection) colorCorrection->SetEnabled(false);
  StartCoroutine(WaitForMove());
}

sky::Routine LookAtVehicleCam::WaitForMove() {
  // Half speed and the zeroed slowFrames_ are set together after this wait, so the count covers
  // the slowed stretch.
  co_await sky::wait::Seconds{0};
  sky::Time::SetTimeScale(kIntroTimeScale);
  slowFrames_ = 0;
  moveDuration = 1;
  cameraMoveSate = CameraMoveSate::MoveCameraUp;
}

// Restores the full one-second tween, which the outbound leg has been shortening. slowFrames_ runs
// on, because the half speed spans both legs.
void LookAtVehicleCam::MoveCameraBack() {
  moveDuration = 1;
  cameraMoveSate = CameraMoveSate::MoveCameraBack;
}

void LookAtVehicleCam::DurationIncrese() {
  // Tests the time gathered so far, then adds this frame's. The tween goes 1.0, 0.9, 0.8 and so
  // on, and max holds it at 0 after about ten steps.
  if (waitTime > kShortenEvery) {
    waitTime = 0;
    moveDuration = std::max(0.0f, moveDuration - kShortenBy);
  }
  waitTime += sky::Time::deltaTime();
}

void LookAtVehicleCam::Update() {
  if (!lookAttarget || !VehicleCameraTransform) return;
  // Counted before the pending check, so the extra frame is included: arrival on frame 61 sets the
  // flag, and frame 62 hands over with an even count.
  if (cameraMoveSate == CameraMoveSate::MoveCameraUp || cameraMoveSate == CameraMoveSate::MoveCameraBack) ++slowFrames_;
  if (handOverPending_) {
    HandOver();
    return;
  }
  sky::Transform* cam = transform();
  switch (cameraMoveSate) {
    case CameraMoveSate::MoveCameraUp: {
      DurationIncrese();
      sky::Tween::LookAt(cam, lookAttarget->position(), kLookSeconds);
      // A posNo of -1 or an unset marker skips only the flight; the turn toward the car goes on.
      if (posNo >= 0 && posNo < static_cast<int>(sidePosTransform.size()) && sidePosTransform[static_cast<size_t>(posNo)])
        sky::Tween::LocalMove(cam, sidePosTransform[static_cast<size_t>(posNo)]->localPosition(), moveDuration);
      break;
    }
    case CameraMoveSate::MoveCameraBack: {
      DurationIncrese();
      sky::Tween::Rotate(cam, VehicleCameraTransform->eulerAngles(), kTurnBackSeconds);
      sky::Tween::LocalMove(cam, {0, 0, 0}, moveDuration);
      float d = glm::length(cam->position() - VehicleCameraTransform->position());
      float a = sky::math::Angle(cam->rotation(), VehicleCameraTransform->rotation());
      // Both limits must hold in the same frame: 0.1 m away but 3 degrees off keeps the tweens
      // going.
      if (d < kArrivedDistance && a < kArrivedAngle) {
        // Half speed for an odd number of frames would leave every later
        // frame half a frame out of step with a run without the intro; the
        // level's outcome must not depend on whether the intro played, so
        // normal time comes back after an even number.
        if (slowFrames_ % 2 == 1)
          handOverPending_ = true;
        else
          HandOver();
      }
      break;
    }
    case CameraMoveSate::AtStart:
    case CameraMoveSate::DoNoting:
      break;
  }
}

void LookAtVehicleCam::HandOver() {
  handOverPending_ = false;
  sky::Time::SetTimeScale(1);
  cameraMoveSate = CameraMoveSate::AtStart;
  if (colorCorrection) colorCorrection->SetEnabled(true);
  // New tweens were started in each moving frame, so any still running must stop here or they
  // would go on moving the camera.
  sky::Tween::Cancel(transform());
  if (parentObject) parentObject->gameObject()->SetActive(false);
}
