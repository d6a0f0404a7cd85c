/*
 * Places the camera rig from the pose of the car in playerCar. Follow works out the pose for the
 * current mode. LateUpdate runs it each frame with the frame's time step, while SnapToTarget runs
 * it with smoothing off after a cut, a new target or a mode change. Only TPS is smoothed and
 * carries velocities from frame to frame; the other views are set directly. The shake is an offset
 * that LateUpdate adds outside Follow.
 */
#include "platform/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>


#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"

namespace sky {

Ref<VehicleCamera> VehicleCamera::instance;

SKY_REGISTER(VehicleCamera) {
  // These numbers repeat the enumerators' values in the header; change both together.
  RegisterEnum<VehicleCamera::CameraMode>(
      {{"TPS", 0}, {"FPS", 1}, {"WHEEL", 2}, {"FIXED", 3}, {"CINEMATIC", 4}, {"TOP", 5}});
  t.Field("cameraMode", &VehicleCamera::cameraMode);
  t.Field("lastCameraMode", &VehicleCamera::lastCameraMode);
  t.Field("playerCar", &VehicleCamera::playerCar);
  t.Field("cameraObject", &VehicleCamera::cameraObject);
  t.Field("cameraSwitchCount", &VehicleCamera::cameraSwitchCount);
  t.Field("followDistance", &VehicleCamera::followDistance);
  t.Field("restFollowDistance", &VehicleCamera::restFollowDistance);
  t.Field("followHeight", &VehicleCamera::followHeight);
  t.Field("followSmoothTime", &VehicleCamera::followSmoothTime);
  t.Field("lookHeight", &VehicleCamera::lookHeight);
  t.Field("fpsOffset", &VehicleCamera::fpsOffset);
  t.Field("wheelOffset", &VehicleCamera::wheelOffset);
  t.Field("cinematicDistance", &VehicleCamera::cinematicDistance);
  t.Field("topHeight", &VehicleCamera::topHeight);
  t.Method("ChangeCamera", &VehicleCamera::ChangeCamera);
  t.Method("RemoveTarget", &VehicleCamera::RemoveTarget);
}

VehicleCamera::VehicleCamera() { instance = this; }

void VehicleCamera::Awake() {
  instance = this;
  if (auto* m = VehicleSceneManager::instance.get()) m->RegisterCamera(this);
}

void VehicleCamera::Start() { SnapToTarget(); }

void VehicleCamera::SetTarget(VehicleController* car) {
  playerCar = car;
  SnapToTarget();
}

void VehicleCamera::RemoveTarget() { playerCar.reset(); }

void VehicleCamera::SetCameraMode(CameraMode mode) {
  // Only entering FIXED from another mode asks for a new post; setting FIXED again keeps the old
  // one.
  if (mode == CameraMode::FIXED && cameraMode != CameraMode::FIXED) fixedSet_ = false;
  cameraMode = mode;
}

void VehicleCamera::ChangeCamera() {
  static constexpr CameraMode cycle[] = {CameraMode::TPS, CameraMode::FPS, CameraMode::WHEEL, CameraMode::FIXED,
                                         CameraMode::TOP};
  constexpr int n = 5;
  // CINEMATIC is not in the cycle, so from there the count starts as if at TPS.
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (cycle[i] == cameraMode) at = i;
  int step = cameraSwitchCount < 0 ? -1 : 1;
  lastCameraMode = cameraMode;
  // Adding n keeps the index from going negative: backward from TPS is (0 - 1 + 5) % 5 = 4, TOP.
  SetCameraMode(cycle[(at + step + n) % n]);
  SnapToTarget();
}

void VehicleCamera::SnapToTarget() { Follow(0, true); }

void VehicleCamera::LateUpdate() {
  // The shake rides on top of the follow: taken off before, put back after,
  // so the follow's own smoothing never sees it.
  transform()->SetPosition(transform()->position() - shakeOffset_);
  // Cleared so that once the shake has run out, the next frame takes nothing off.
  shakeOffset_ = Vec3(0.0f);
  Follow(Time::deltaTime(), false);
  if (shakeTime_ > 0 && shakeLength_ > 0) {
    shakeTime_ = std::max(0.0f, shakeTime_ - Time::deltaTime());
    // Fades linearly: 0.2 m over 0.4 s with 0.1 s left gives 0.05 m on each axis at most.
    float k = shakeAmount_ * shakeTime_ / shakeLength_;
    float t = static_cast<float>(Time::time());
    shakeOffset_ = Vec3(std::sin(t * 71.0f), std::sin(t * 53.0f + 1.3f), std::sin(t * 61.0f + 2.1f)) * k;
    transform()->SetPosition(transform()->position() + shakeOffset_);
  }
}

void VehicleCamera::Shake(float metres, float seconds) {
  // The length is a divisor in LateUpdate, and a NaN would stay in the rig's position. A new shake
  // replaces a running one, even a stronger one.
  if (!std::isfinite(metres) || !std::isfinite(seconds) || seconds <= 0) return;
  shakeAmount_ = std::clamp(metres, 0.0f, 1.0f);
  shakeLength_ = shakeTime_ = seconds;
}

void VehicleCamera::Follow(float dt, bool snap) {
  VehicleController* car = playerCar.get();
  if (!car) return;
  Transform* self = transform();
  const Transform* t = car->transform();
  Vec3 target = t->position();
  Vec3 look = target + Vec3(0, lookHeight, 0);
  Vec3 fwd = t->forward();
  // Degrees about the y axis: 0 facing +z, 90 facing +x.
  float heading = std::atan2(fwd.x, fwd.z) * math::kRad2Deg;
  switch (cameraMode) {
    case CameraMode::TPS: {
      // Chase on the car's heading, flattened so that flips and rolls do not
      // throw the camera around; lag a little in both angle and place.
      if (snap || dt <= 0) {
        yaw_ = heading;
        yawVelocity_ = 0;
      } else {
        // Turns the short way round: from 350 to a heading of 10 the goal is 370, not 10.
        float goal = yaw_ + math::DeltaAngle(yaw_, heading);
        yaw_ = math::SmoothDamp(yaw_, goal, yawVelocity_, followSmoothTime * 2, dt);
      }
      Vec3 back = math::Euler(0, yaw_, 0) * Vec3(0, 0, -followDistance);
      Vec3 want = target + back + Vec3(0, followHeight, 0);
      Vec3 p = snap || dt <= 0 ? want : math::SmoothDamp(self->position(), want, velocity_, followSmoothTime, dt);
      if (snap) velocity_ = Vec3(0);
      // Aims from the smoothed place, so the car stays centred while the rig lags.
      self->SetPositionAndRotation(p, math::LookRotation(look - p));
      break;
    }
    case CameraMode::FPS:
      self->SetPositionAndRotation(t->TransformPoint(fpsOffset), t->rotation());
      break;
    case CameraMode::WHEEL:
      self->SetPositionAndRotation(t->TransformPoint(wheelOffset), t->rotation());
      break;
    case CameraMode::FIXED:
      // Chosen once per entry; a snap or a new target does not move it.
      if (!fixedSet_) {
        // A roadside post ahead of the car that watches it pass.
        fixedPoint_ = target + math::Euler(0, heading, 0) * Vec3(6, 2, 25);
        fixedSet_ = true;
      }
      self->SetPositionAndRotation(fixedPoint_, math::LookRotation(look - fixedPoint_));
      break;
    case CameraMode::CINEMATIC: {
      Vec3 side = math::Euler(0, heading, 0) * Vec3(-cinematicDistance, 1.2f, 1.5f);
      Vec3 p = target + side;
      self->SetPositionAndRotation(p, math::LookRotation(look - p));
      break;
    }
    case CameraMode::TOP: {
      Vec3 p = target + Vec3(0, topHeight, 0);
      // Looking straight down, the world's up axis cannot fix the roll, so the car's heading
      // serves as the top of the picture.
      self->SetPositionAndRotation(p, math::LookRotation(Vec3(0, -1, 0), math::Euler(0, heading, 0) * Vec3(0, 0, 1)));
      break;
    }
  }
}

}  // namespace sky
