/*
 * Moves the showroom's cameras. The orbit camera turns input into goal angles x and y, lets
 * xSmooth and ySmooth trail them, and places itself behind a pivot near the target at a smoothed
 * distance that obstacles can shorten. Its angles, velocities and distance carry over between
 * frames, so Start has to seed the angles from the transform first. The other two cameras are
 * simpler: one eases to a target's position and rotation, the other sits on its target and can
 * spin.
 */
#include "menu/vehicle_sel_camera_handler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/math/math.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_query.h"

SKY_REGISTER(VehicleSelCameraHandler) {
  t.Field("target", &VehicleSelCameraHandler::target);
  t.Field("lineOfSightMask", &VehicleSelCameraHandler::lineOfSightMask);
  t.Field("smoothTime", &VehicleSelCameraHandler::smoothTime);
  t.Field("smoothRotate", &VehicleSelCameraHandler::smoothRotate);
  t.Field("xSensitivity", &VehicleSelCameraHandler::xSensitivity);
  t.Field("ySensitivity", &VehicleSelCameraHandler::ySensitivity);
  t.Field("yMinLimit", &VehicleSelCameraHandler::yMinLimit);
  t.Field("yMaxLimit", &VehicleSelCameraHandler::yMaxLimit);
  t.Field("updatePosition", &VehicleSelCameraHandler::updatePosition);
  t.Field("cameraDistance", &VehicleSelCameraHandler::cameraDistance);
  t.Field("visibleMouseCursor", &VehicleSelCameraHandler::visibleMouseCursor);
  t.Field("CamHorizontal", &VehicleSelCameraHandler::CamHorizontal);
  t.Field("CamVertical", &VehicleSelCameraHandler::CamVertical);
  t.Field("mouseDragScale", &VehicleSelCameraHandler::mouseDragScale);
}

// Puts the orbit's pivot one unit above the target, replacing any offset set before Start.
void VehicleSelCameraHandler::Initialize() { targetOffset = sky::Vec3(0, 1, 0); }

void VehicleSelCameraHandler::Start() {
  Initialize();
  sky::Vec3 e = sky::math::ToEuler(transform()->rotation());
  x = e.y;
  // A pitch read as 350 becomes -10, which the default limits then raise to 10; left at 350 it
  // would be clamped to 60. The smoothed angles start equal to the goals so that the view does not
  // swing in from zero.
  y = sky::math::Wrap180(e.x);
  xSmooth = x;
  ySmooth = y;
  if (target) controller = target->gameObject()->GetComponent<sky::Rigidbody>();
}

// The on-screen joystick's axis; on a desktop the right stick and a mouse drag
// that began off the menu's controls push the same axis, the strongest wins.
float VehicleSelCameraHandler::Axis(const std::string& name, bool horizontal) const {
  float v = sky::Input::virtualAxis(name);
  // Compares magnitudes but keeps the sign, so -0.8 replaces 0.5. Sources are never added
  // together.
  auto stronger = [&v](float w) {
    if (std::fabs(w) > std::fabs(v)) v = w;
  };
  if (sky::Input::gamepadConnected()) {
    float s = horizontal ? sky::Input::GetGamepadAxis(sky::GamepadAxis::RightX)
                         : -sky::Input::GetGamepadAxis(sky::GamepadAxis::RightY);
    if (std::fabs(s) >= sky::Input::kStickDeadZone) stronger(s);
  }
  sky::Pointer p;
  if (sky::Input::GetPointer(sky::Input::kMousePointerId, p) && p.phase != sky::PointerPhase::Began) {
    // Tests where the press began, not where the pointer is now, so a drag may cross a control
    // without stopping. At the default scale 50 pixels in a frame give 1, and the clamp takes hold
    // at 150.
    if (!sky::UIHitAt(p.pressPosition))
      stronger(std::clamp((horizontal ? p.deltaPosition.x : p.deltaPosition.y) * mouseDragScale, -3.0f, 3.0f));
  }
  return v;
}

void VehicleSelCameraHandler::LateUpdate() {
  if (target) FreeMovement_Camera_Update();
}

void VehicleSelCameraHandler::FreeMovement_Camera_Update() {
  const float dt = sky::Time::deltaTime();
  float h = Axis(CamHorizontal, true), v = Axis(CamVertical, false);
  // A full axis of 1 at the default sensitivity moves the goal by 1 * 150 * 0.02 = 3 degrees per
  // call.
  x += h * xSensitivity * 0.02f;
  y -= v * ySensitivity * 0.02f;
  xSmooth2 = sky::math::SmoothDamp(xSmooth2, h / 5, xSmooth2Velocity, 0.1f, dt);
  ySmooth2 = sky::math::SmoothDamp(ySmooth2, v / 5, ySmooth2Velocity, 0.1f, dt);
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  // Only a negative pitch brings the camera closer: y = -15 gives 2.5 - 0.5 = 2 units. With the
  // default limits y stays at 10 or more, so the distance settles at cameraDistance.
  distance = sky::math::SmoothDamp(distance, std::clamp(y / 30, -100.0f, 0.0f) + cameraDistance, distanceVelocity, 0.2f, dt);
  float s = controller ? sky::math::Length(controller->velocity()) : 0.0f;
  // The sway grows with the body's speed and is zero at rest or without a rigidbody. At speed 4
  // yaw sways by up to 2 degrees and pitch by 1. It is added after the clamp, so pitch may pass
  // its limits slightly.
  xSmooth = sky::math::SmoothDamp(xSmooth, x + CameraMotion(2, 1) * s, xVelocity, smoothTime, dt);
  ySmooth = sky::math::SmoothDamp(ySmooth, y + CameraMotion(2, 0.5f) * s, yVelocity, smoothTime, dt);
  sky::Quat rotation = sky::math::Euler(ySmooth, xSmooth, 0);
  // Shifts the pivot a little with the input, at most 0.4 sideways and 0.2 vertically. The right
  // vector here is still the one from before this call's rotation.
  sky::Vec3 goal = transform()->right() * std::clamp(xSmooth2, -0.4f, 0.4f) +
                   sky::Vec3(0, targetOffset.y - std::clamp(ySmooth2, -0.2f, 0.2f), 0);
  targetPos = sky::math::SmoothDamp(targetPos, goal, posVelocity, smoothRotate, dt);
  sky::Vec3 dir = rotation * sky::Vec3(0, 0, -1);
  float d = AdjustLineOfSight(targetPos + target->position(), dir);
  // Must come before the position is set, since right() and forward() below have to reflect the
  // new rotation.
  transform()->SetRotation(rotation);
  if (updatePosition)
    transform()->SetPosition(targetPos + target->position() +
                             (transform()->right() * targetOffset.x + transform()->forward() * targetOffset.z) + dir * d);
}

float VehicleSelCameraHandler::ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

// A triangle wave around zero, from -angle/2 to angle/2. With speed 2 and angle 1, time 0.5 gives
// 0.5 and time 1 gives -0.5. The early return keeps a zero period out of fmod.
float VehicleSelCameraHandler::CameraMotion(float speed, float angle) {
  float t = static_cast<float>(sky::Time::time()) * speed;
  float period = 2 * angle;
  if (angle <= 0) return 0;
  float m = std::fmod(t, period);
  float ping = m <= angle ? m : period - m;
  return ping - angle / 2;
}

// Returns the distance to the first obstacle, or the full distance when nothing is hit or the mask
// is 0. The shortened value is not stored, so the smoothed distance is unaffected.
float VehicleSelCameraHandler::AdjustLineOfSight(sky::Vec3 from, sky::Vec3 direction) {
  sky::RaycastHit hit;
  if (lineOfSightMask != 0 && sky::Physics::Raycast(from, direction, hit, distance, lineOfSightMask)) return hit.distance;
  return distance;
}

SKY_REGISTER(StoreCamera) { t.Field("target", &StoreCamera::target); }

// The step shrinks with the remaining distance, so the glide slows as it arrives: 2 units away
// with dt 0.02, it moves 0.16. Within 0.01 units and 0.1 degrees it snaps onto the target, which
// ends the tail.
void StoreCamera::Update() {
  if (!target) return;
  sky::Transform* me = transform();
  distance = sky::math::Distance(me->position(), target->position());
  float a = sky::math::Angle(me->rotation(), target->rotation());
  if (distance > 0.01f || std::fabs(a) > 0.1f) {
    float dt = sky::Time::deltaTime();
    me->SetPosition(sky::math::MoveTowards(me->position(), target->position(), dt * distance * 4));
    sky::Vec3 e = sky::math::ToEuler(me->rotation()), g = sky::math::ToEuler(target->rotation());
    float step = std::fabs(a) * dt * 40;
    sky::Vec3 out;
    for (int i = 0; i < 3; ++i) {
      // Each angle turns the shorter way, so 350 to 10 is +20, and the clamp to the step prevents
      // overshoot.
      float delta = sky::math::DeltaAngle((&e.x)[i], (&g.x)[i]);
      (&out.x)[i] = (&e.x)[i] + std::clamp(delta, -step, step);
    }
    me->SetRotation(sky::math::Euler(out));
  } else {
    me->SetPositionAndRotation(target->position(), target->rotation());
  }
}

SKY_REGISTER(CarSelectionCam) {
  t.Field("speed", &CarSelectionCam::speed);
  t.Field("currentTarget", &CarSelectionCam::currentTarget);
  t.Field("start", &CarSelectionCam::start);
}

void CarSelectionCam::Update() {
  if (!currentTarget) return;
  // The flag gates only the spin; the position follows the target either way.
  if (start) transform()->Rotate(sky::Vec3(0, speed * sky::Time::deltaTime(), 0));
  if (transform()->position() != currentTarget->position()) transform()->SetPosition(currentTarget->position());
}
