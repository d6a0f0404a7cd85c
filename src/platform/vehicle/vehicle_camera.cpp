#include "platform/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>


#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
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

GameObject* VehicleCamera::cameraHolder() const { return cameraObject ? cameraObject.get() : gameObject(); }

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

// The chase camera stays on the car's side of the track: rays from the
// point it looks at out to where it would be (and to a small box round that
// place, the near plane's size) stop short of any solid in between (a loop's
// band round the car, a tower's wall, a deck above), so it never shows the
// inside of the geometry or loses the car behind it.
float VehicleCamera::ClearLength(Vec3 from, Vec3 to) const {
  Vec3 d = to - from;
  float length = glm::length(d);
  if (length < 1e-3f) return length;
  Rigidbody* own = playerCar ? playerCar->rigidbody() : nullptr;
  constexpr float kClearance = 0.35f;  // metres kept off the surface
  Vec3 dir = d / length;
  Vec3 side = glm::normalize(glm::cross(std::abs(dir.y) > 0.95f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), dir));
  Vec3 up = glm::cross(dir, side);
  float best = length;
  const Vec3 corners[] = {Vec3(0), side, -side, up, -up};
  for (Vec3 c : corners) {
    Vec3 end = to + c * kClearance;
    Vec3 r = end - from;
    float reach = glm::length(r);
    for (const RaycastHit& hit : Physics::RaycastAll(from, r / reach, reach + kClearance, Physics::kDefaultRaycastLayers,
                                                     QueryTriggerInteraction::Ignore))
      if (!(own && hit.rigidbody == own)) best = std::min(best, hit.distance * length / reach - kClearance);
  }
  return std::max(best, 0.0f);
}

Vec3 VehicleCamera::KeptClear(Vec3 look, Vec3 p, float dt, bool snap) {
  Vec3 d = p - look;
  float length = glm::length(d);
  if (length < 1e-3f) return p;
  float clear = ClearLength(look, p);
  // In at once when something comes between (it must never be seen from
  // inside), out again gently when it has gone, so that a post or a gap in
  // a loop's band does not make the view jump in and out.
  if (snap || dt <= 0 || clearLength_ < 0 || clear <= clearLength_) {
    clearLength_ = clear;
    clearVelocity_ = 0;
  } else {
    clearLength_ = math::SmoothDamp(clearLength_, clear, clearVelocity_, 0.35f, dt);
  }
  clearLength_ = std::min(clearLength_, length);
  return look + d / length * std::max(clearLength_, 0.5f);
}

void VehicleCamera::Follow(float dt, bool snap) {
  VehicleController* car = playerCar.get();
  if (!car) return;
  Transform* self = transform();
  const Transform* t = car->transform();
  Vec3 target = t->position();
  Vec3 look = target + Vec3(0, lookHeight, 0);
  Vec3 fwd = t->forward();
  float heading = std::atan2(fwd.x, fwd.z) * math::kRad2Deg;
  switch (cameraMode) {
    case CameraMode::TPS: {
      // Chase on the car's heading, flattened so that flips and rolls do not
      // throw the camera around; lag a little in both angle and place.
      if (snap || dt <= 0) {
        yaw_ = heading;
        yawVelocity_ = 0;
      } else {
        float goal = yaw_ + math::DeltaAngle(yaw_, heading);
        yaw_ = math::SmoothDamp(yaw_, goal, yawVelocity_, followSmoothTime * 2, dt);
      }
      // On all its wheels up a wall or round a loop the chase goes into the
      // car's own frame (behind it, over its roof: inside the loop, not
      // through the band), and back to the flat chase once it is off.
      bool onWall = car->AllWheelsGrounded() && t->up().y < 0.7f;
      float frame = onWall ? 1.0f : 0.0f;
      if (snap || dt <= 0) {
        wallFrame_ = frame;
        wallFrameVelocity_ = 0;
      } else {
        wallFrame_ = std::clamp(math::SmoothDamp(wallFrame_, frame, wallFrameVelocity_, followSmoothTime * 2, dt), 0.0f, 1.0f);
      }
      Vec3 up = glm::normalize(glm::mix(Vec3(0, 1, 0), t->up(), wallFrame_));
      if (wallFrame_ > 0) {
        // The point looked at rises off the car along its roof, but never
        // through what is above it.
        Vec3 centre = target + t->up() * 0.5f;
        Vec3 to = target + up * lookHeight;
        float reach = glm::length(to - centre);
        look = reach > 1e-3f ? centre + (to - centre) * (std::min(reach, ClearLength(centre, to)) / reach) : to;
      }
      Vec3 back = glm::mix(math::Euler(0, yaw_, 0) * Vec3(0, 0, -followDistance), -fwd * followDistance, wallFrame_);
      Vec3 want = target + back + up * followHeight;
      // The follow goes on from its own place, unless something else moved
      // the camera since (another mode, a cut-scene): then from there.
      if (glm::length(self->position() - placed_) > 1e-3f) chase_ = self->position();
      Vec3 p = snap || dt <= 0 ? want : math::SmoothDamp(chase_, want, velocity_, followSmoothTime, dt);
      if (snap) velocity_ = Vec3(0);
      // The lag never lets the car shrink away: off a tower or a mega ramp
      // the car can outrun the follow, and is then pulled back in reach.
      Vec3 off = p - look;
      float far = 2.0f * std::max(followDistance, followHeight);
      if (glm::length(off) > far) p = look + off * (far / glm::length(off));
      chase_ = p;
      placed_ = KeptClear(look, p, dt, snap);
      self->SetPositionAndRotation(placed_, math::LookRotation(look - p));
      break;
    }
    case CameraMode::FPS:
      self->SetPositionAndRotation(t->TransformPoint(fpsOffset), t->rotation());
      break;
    case CameraMode::WHEEL:
      self->SetPositionAndRotation(t->TransformPoint(wheelOffset), t->rotation());
      break;
    case CameraMode::FIXED:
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
      self->SetPositionAndRotation(p, math::LookRotation(Vec3(0, -1, 0), math::Euler(0, heading, 0) * Vec3(0, 0, 1)));
      break;
    }
  }
}

}  // namespace sky
