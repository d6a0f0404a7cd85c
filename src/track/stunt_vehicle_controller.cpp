#include "track/stunt_vehicle_controller.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "track/nos_particals.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "state/global_script.h"
#include "track/attitude.h"

using sky::Quat;
using sky::Rigidbody;
using sky::RigidbodyInterpolation;
using sky::Vec3;
namespace math = sky::math;

namespace {
// Drag while a stunt turns the car: enough to keep the jump short and the
// landing on the ramp the designer placed; back to the road value after.
constexpr float kStuntDrag = 0.3f;
constexpr float kRoadDrag = 0.05f;
// Down force per km/h while the ground grip is on, N.
constexpr float kGroundGripForce = 300.0f;
// Seconds after a rotation during which an airborne car re-aligns at once.
constexpr float kRestOffSeconds = 3.0f;
}  // namespace

SKY_REGISTER(StuntVehicleController) {
  t.Field("CarFlipOver", &StuntVehicleController::CarFlipOver);
  t.Field("CarFlipOutTrigger", &StuntVehicleController::CarFlipOutTrigger);
  t.Field("CarHorizontalRotate", &StuntVehicleController::CarHorizontalRotate);
  t.Field("CarHorizRotateOut", &StuntVehicleController::CarHorizRotateOut);
  t.Field("CarVerticleRotate", &StuntVehicleController::CarVerticleRotate);
  t.Field("CarVerticleRoateOut", &StuntVehicleController::CarVerticleRoateOut);
  t.Field("CarRotationLongJump", &StuntVehicleController::CarRotationLongJump);
  t.Field("m_EulerAngleRotationOnY", &StuntVehicleController::m_EulerAngleRotationOnY);
  t.Field("m_EulerAngleRotationOnZ", &StuntVehicleController::m_EulerAngleRotationOnZ);
  t.Field("m_EulerAngleVelocity", &StuntVehicleController::m_EulerAngleVelocity);
  t.Field("carRotationDegreeMin", &StuntVehicleController::carRotationDegreeMin);
  t.Field("carRotationDegreeMax", &StuntVehicleController::carRotationDegreeMax);
  t.Field("carRotationDegreeAssign", &StuntVehicleController::carRotationDegreeAssign);
  t.Field("carInAirCheck", &StuntVehicleController::carInAirCheck);
  t.Field("carRestOff", &StuntVehicleController::carRestOff);
  t.Field("x", &StuntVehicleController::x);
  t.Field("updateXValueOnce", &StuntVehicleController::updateXValueOnce);
  t.Field("groundGripOn", &StuntVehicleController::groundGripOn);
  t.Field("CarFixRotation", &StuntVehicleController::CarFixRotation);
  t.Field("carRotationSpeed", &StuntVehicleController::carRotationSpeed);
  t.Field("putBackSeconds", &StuntVehicleController::putBackSeconds);
  t.Field("sunkPutBackSeconds", &StuntVehicleController::sunkPutBackSeconds);
  t.Method("VehicleRotation", &StuntVehicleController::VehicleRotation);
  t.Method("VehicleHorizontalRotation", &StuntVehicleController::VehicleHorizontalRotation);
  t.Method("VehicleVerticleRotation", &StuntVehicleController::VehicleVerticleRotation);
  t.Method("UpdatexValue", &StuntVehicleController::UpdatexValue);
  t.Method("AgainUpdateXvalue", &StuntVehicleController::AgainUpdateXvalue);
  t.Method("CarPosResttime", &StuntVehicleController::CarPosResttime);
  t.Method("CarPosResetManual", &StuntVehicleController::CarPosResetManual);
  t.Method("CarReAllign", &StuntVehicleController::CarReAllign);
}

StuntVehicleController::StuntVehicleController() { instance = this; }

void StuntVehicleController::Awake() {
  VehicleController::Awake();
  instance = this;
  CarOrignalRotation = transform()->rotation();
  startPosition_ = transform()->position();
  startRotation_ = transform()->rotation();
}

bool StuntVehicleController::HasArmedRotation() const {
  return CarFlipOver || CarHorizontalRotate || CarVerticleRotate;
}

// ---- airborne check, re-alignment, fix-rotation --------------------------

void StuntVehicleController::AirborneStep(float) {
  carInAirCheck = !AnyWheelGrounded();
  if (carInAirCheck && !HasArmedRotation()) {
    // Right after a stunt the car is turned back at once; otherwise only from
    // half a second after take-off, so that small hops off kerbs stay natural.
    if (carRestOff)
      CarPosResetManual();
    else
      Invoke(&StuntVehicleController::CarPosResetManual, 0.5f);
  }
  CarReAllign();
  // Not a state the stunt aids foresee: a car wedged or sunk for a few
  // seconds would end the level only by its clock, so it is put back.
  float step = sky::Time::fixedDeltaTime();
  if (Rigidbody* body = rigidbody(); body && !carInAirCheck) lastGroundY_ = body->worldCenterOfMass().y;
  wedgedFor_ = IsWedged() ? wedgedFor_ + step : 0;
  sunkFor_ = IsSunk() ? sunkFor_ + step : 0;
  if (wedgedFor_ >= putBackSeconds || sunkFor_ >= sunkPutBackSeconds) PutBack();
}

bool StuntVehicleController::IsWedged() const {
  Rigidbody* rb = rigidbody();
  if (!rb || glm::length(rb->velocity()) >= 1.0f) return false;
  // Still, and resting on its body (no wheel down), or hung tilted on an
  // edge (a rail, a kerb's lip) with some wheels in the air.
  return !AnyWheelGrounded() || (!AllWheelsGrounded() && transform()->up().y < 0.95f);
}

bool StuntVehicleController::IsSunk() const {
  Rigidbody* rb = rigidbody();
  if (!rb || AnyWheelGrounded()) return false;
  // Below where its wheels last stood, and a ray down from above the body's
  // middle meets the top of something solid that is not the car: it is
  // inside a deck or has just gone through one. (A car that hops under a
  // gate's crossbar is not below its own road.)
  Vec3 centre = rb->worldCenterOfMass();
  if (centre.y > lastGroundY_ - 0.5f) return false;
  constexpr float kProbe = 4.0f;  // metres
  for (const sky::RaycastHit& hit : sky::Physics::RaycastAll(centre + Vec3(0, kProbe, 0), Vec3(0, -1, 0), kProbe,
                                                             sky::Physics::kDefaultRaycastLayers,
                                                             sky::QueryTriggerInteraction::Ignore))
    if (hit.rigidbody != rb && hit.normal.y > 0.5f) return true;
  return false;
}

void StuntVehicleController::PutBack() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  Vec3 at = startPosition_;
  Quat facing = startRotation_;
  if (sky::Transform* checkpoint = GlobalScript::LastCheckPointPos.get()) {
    at = checkpoint->position();
    facing = checkpoint->rotation();
  }
  CarFlipOver = CarHorizontalRotate = CarVerticleRotate = false;
  CarFlipOutTrigger = CarHorizRotateOut = CarVerticleRoateOut = CarRotationLongJump = false;
  carRotationDegreeAssign = updateXValueOnce = false;
  x = 0;
  rb->drag = kRoadDrag;
  rb->SetPosition(at);
  rb->SetRotation(facing);
  rb->SetVelocity(Vec3(0));
  rb->SetAngularVelocity(Vec3(0));
  speed = 0;
  wedgedFor_ = sunkFor_ = 0;
  turnSpin_ = Vec3(0);
  lastGroundY_ = at.y;
  ++putBacks;
}

void StuntVehicleController::CarPosResetManual() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  if (carInAirCheck) {
    // One physics step's worth of turn. The delayed calls that run this were
    // scheduled from the physics step, so they run inside a step too and
    // Time::deltaTime() is the step length there: turning by the frame time
    // instead would make a slow frame rate straighten the car harder.
    float step = sky::Time::deltaTime();
    AddTurn(*rb, math::Slerp(rb->rotation(), CarOrignalRotation, step * carRotationSpeed), step);
    rb->interpolation = RigidbodyInterpolation::None;
  } else {
    rb->interpolation = RigidbodyInterpolation::Interpolate;
  }
}

void StuntVehicleController::CarReAllign() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  if (!carInAirCheck) {
    CarFixRotation = false;
    return;
  }
  if (CarFixRotation) {
    float step = sky::Time::fixedDeltaTime();
    AddTurn(*rb, math::Slerp(rb->rotation(), CarOrignalRotation, step * 5.0f), step);
    rb->interpolation = RigidbodyInterpolation::None;
  } else {
    rb->interpolation = RigidbodyInterpolation::Interpolate;
  }
}

void StuntVehicleController::CarPosResttime() { carRestOff = false; }

// ---- down force -----------------------------------------------------------

void StuntVehicleController::DownForceStep(float) {
  if (HasArmedRotation() || carInAirCheck) return;
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  float factor = groundGripOn ? kGroundGripForce : downForce;
  rb->AddForce(-transform()->up() * (speed * factor));
}

// ---- scripted rotations ----------------------------------------------------

void StuntVehicleController::RotationStep(float) {
  ScriptedTurns();
  DropTurns();  // the last hook before the world steps
}

void StuntVehicleController::ScriptedTurns() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  if (!HasArmedRotation()) return;
  // Turned on the deck, a corner would go into it: the turn waits until the
  // car has left it (a ramp's lip throws it clear; the wheels' reach is the
  // clearance). A car that lands before the turn is done waits again.
  if (AnyWheelGrounded()) return;
  stepping_ = true;
  stepPose_ = rb->rotation();
  if (CarFlipOver) VehicleRotation();
  if (CarHorizontalRotate) VehicleHorizontalRotation();
  if (CarVerticleRotate) VehicleVerticleRotation();
  stepping_ = false;
  AddTurn(*rb, stepPose_, sky::Time::fixedDeltaTime());
}

void StuntVehicleController::AddTurn(Rigidbody& rb, Quat target, float seconds) {
  // The turn is the body's spin for the step (the first turn of a step
  // replaces what spin it had; the contact solver still pushes back). Turns
  // made by delayed calls after a step belong to the next one.
  double now = sky::Time::fixedTime();
  Vec3 w = track::TurnVelocity(rb.rotation(), target, seconds);
  if (turnAt_ != now) {
    turnAt_ = now;
    turnSpin_ = Vec3(0);
    rb.SetAngularVelocity(w);
  } else {
    rb.SetAngularVelocity(rb.angularVelocity() + w);
  }
  turnSpin_ += w;
}

void StuntVehicleController::DropTurns() {
  // A step with no turn after one with: the turn's spin goes, or the car
  // would keep turning (and spin out on landing) with no script asking.
  if (turnAt_ == sky::Time::fixedTime() || turnSpin_ == Vec3(0)) return;
  if (Rigidbody* rb = rigidbody())
    rb->SetAngularVelocity(rb->angularVelocity() -
                           turnSpin_ / (1.0f + rb->angularDrag * sky::Time::fixedDeltaTime()));
  turnSpin_ = Vec3(0);
}

Quat StuntVehicleController::TurnBy(Rigidbody& rb, Quat delta) {
  // In the step the turns add up and the body is turned once after them;
  // called on its own (a delayed call by name) it turns the body itself.
  Quat next = (stepping_ ? stepPose_ : rb.rotation()) * delta;
  if (stepping_)
    stepPose_ = next;
  else
    AddTurn(rb, next, sky::Time::fixedDeltaTime());
  return next;
}

void StuntVehicleController::VehicleRotation() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  float step = sky::Time::fixedDeltaTime();
  // Read where the turn leaves the car at the end of this step.
  float yaw = math::ToEuler(TurnBy(*rb, math::Euler(m_EulerAngleRotationOnY * step / 1.9f))).y;
  if (!carRotationDegreeAssign) {
    // The spin lands the car facing one of the two ways a ramp can point:
    // straight on, or turned a quarter right. Other headings keep the window
    // the vehicle was made with.
    if ((yaw >= 0 && yaw <= 50) || (yaw >= 300 && yaw <= 360)) {
      carRotationDegreeMin = 350;
      carRotationDegreeMax = 360;
    } else if (yaw > 50 && yaw <= 140) {
      carRotationDegreeMin = 85;
      carRotationDegreeMax = 95;
    }
    carRotationDegreeAssign = true;
  }
  if (!CarRotationLongJump) rb->drag = kStuntDrag;
  if (CarFlipOutTrigger && yaw >= static_cast<float>(carRotationDegreeMin) &&
      yaw <= static_cast<float>(carRotationDegreeMax)) {
    rb->drag = kRoadDrag;
    CarFlipOver = false;
    carRestOff = true;
    Invoke(&StuntVehicleController::CarPosResttime, kRestOffSeconds);
    CarFlipOutTrigger = false;
    carRotationDegreeAssign = false;
    CarRotationLongJump = false;
  }
}

void StuntVehicleController::VehicleHorizontalRotation() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  float step = sky::Time::fixedDeltaTime();
  Quat next = TurnBy(*rb, math::Euler(m_EulerAngleRotationOnZ * step / 1.8f));
  if (!CarRotationLongJump) rb->drag = kStuntDrag;
  float roll = math::ToEuler(next).z;  // [0, 360): the lower bound never bites
  if (CarHorizRotateOut && roll > -10.0f && roll < 5.0f) {
    rb->drag = kRoadDrag;
    CarHorizontalRotate = false;
    carRestOff = true;
    Invoke(&StuntVehicleController::CarPosResttime, kRestOffSeconds);
    CarHorizRotateOut = false;
    CarRotationLongJump = false;
  }
}

void StuntVehicleController::VehicleVerticleRotation() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  float step = sky::Time::fixedDeltaTime();
  Quat next = TurnBy(*rb, math::Euler(m_EulerAngleVelocity * step / 2.0f));
  if (!CarRotationLongJump) rb->drag = kStuntDrag;
  float pitch = math::ToEuler(next).x;
  if (CarVerticleRoateOut && pitch > 345.0f && pitch < 355.0f) {
    // The pitch reads the same angle twice per turn (once upside down), so
    // the flip ends on the first pass at least 0.2 s after the first one.
    if (!updateXValueOnce) {
      Invoke(&StuntVehicleController::UpdatexValue, 0.1f);
      updateXValueOnce = true;
    }
    if (x == 2) {
      rb->drag = kRoadDrag;
      CarVerticleRotate = false;
      CarVerticleRoateOut = false;
      CarRotationLongJump = false;
      x = 0;
      updateXValueOnce = false;
      carRestOff = true;
      Invoke(&StuntVehicleController::CarPosResttime, kRestOffSeconds);
    }
  }
}

void StuntVehicleController::UpdatexValue() {
  x += 1;
  Invoke(&StuntVehicleController::AgainUpdateXvalue, 0.1f);
}

void StuntVehicleController::AgainUpdateXvalue() { x += 1; }

void StuntVehicleController::OnNitroBurn() {
  // The car's own flames; a car without them lights the level's current ones.
  NosParticals* flames = GetComponent<NosParticals>();
  if (!flames) flames = NosParticals::instance.get();
  if (flames) flames->LoopingOnOF();
}
