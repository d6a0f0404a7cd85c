// The game's car: the package's VehicleController plus the scripted stunts.
//
// Ramps carry trigger volumes (see VehicleTriggerHandler) that arm an in-air
// spin, roll or pitch flip and later let it end; in between the car turns at
// a fixed, designer-set rate. The same volumes switch a ground grip on and off
// and set the reference rotation that an airborne car is turned back to.
//
// Our work sits in the package's physics-step hooks, which run in this order:
//   EngineStep       package: engine, gears, clutch
//   AirborneStep     airborne check, re-alignment towards CarOrignalRotation,
//                    the fix-rotation aid
//   NitroStep        package; its push is skipped while a rotation is armed
//   DrivingAidsStep  package
//   DownForceStep    ours: none while armed or airborne; 300 × speed with
//                    the ground grip, speed × downForce without
//   RotationStep     spin, roll, pitch flip, in that order
//
// Vehicle templates use "StuntVehicleController" in place of the plain
// controller; anything that asks for a VehicleController still finds it.
#pragma once

#include <cstdint>

#include "platform/math/math.h"
#include "platform/vehicle/vehicle_controller.h"

class StuntVehicleController : public sky::VehicleController {
  SKY_COMPONENT(StuntVehicleController, sky::VehicleController)
 public:
  // The most recently created stunt controller: in a level, the player's car.
  // Nothing clears it; it reads empty once that car is destroyed.
  static inline sky::Ref<StuntVehicleController> instance;

  bool CarFlipOver = false;          // spin armed ("CarFlip")
  bool CarFlipOutTrigger = false;    // spin may end ("CarFlipOut")
  bool CarHorizontalRotate = false;  // roll armed ("CarHorizRotate")
  bool CarHorizRotateOut = false;    // roll may end ("CarHorizRotateStop")
  bool CarVerticleRotate = false;    // pitch flip armed ("CarVerticleRotate")
  bool CarVerticleRoateOut = false;  // pitch flip may end ("CarVerticleRotateStop")
  bool CarRotationLongJump = false;  // keep the normal drag while rotating ("CarHoriSetBehaviour")

  sky::Vec3 m_EulerAngleRotationOnY{0.0f};  // degrees per second (Euler x, y, z), spin rate
  sky::Vec3 m_EulerAngleRotationOnZ{0.0f};  // degrees per second, roll rate
  sky::Vec3 m_EulerAngleVelocity{0.0f};     // degrees per second, pitch-flip rate

  int32_t carRotationDegreeMin = 0;  // degrees of yaw: the spin's end window
  int32_t carRotationDegreeMax = 0;  // degrees of yaw
  bool carRotationDegreeAssign = false;  // the spin's end window has been chosen

  bool carInAirCheck = false;  // no wheel touches the ground
  bool carRestOff = false;     // a rotation ended less than 3 s ago: re-align at once

  int32_t x = 0;                 // passes counted at the pitch flip's end window
  bool updateXValueOnce = false; // the pass counter has been started

  bool groundGripOn = false;    // ground grip ("GroundGripOn" / "GroundGripOFF")
  bool CarFixRotation = false;  // fix-rotation aid armed ("FixRotation")

  // Reference rotation the airborne aids turn the car back to: the car's own
  // rotation when created, replaced by a "CarCurrentPos" volume.
  sky::Quat CarOrignalRotation = sky::math::Identity();
  float carRotationSpeed = 3.5f;  // 1/s, re-alignment rate (10 during a cinematic view)

  // A car that rests off its wheels (wedged on a rail, on its roof, in a
  // gap) for putBackSeconds, or whose body is under a driving surface with
  // no wheel on it for sunkPutBackSeconds (it would be gone below the
  // level soon after), is put back at the last checkpoint (the start before
  // the first), as the retry button does. Seconds of scaled time running.
  float putBackSeconds = 3;        // s
  float sunkPutBackSeconds = 0.3f; // s
  int putBacks = 0;                // how often that happened this level

  StuntVehicleController();
  void Awake() override;

  // One physics step of the spin, the roll and the pitch flip.
  void VehicleRotation();
  void VehicleHorizontalRotation();
  void VehicleVerticleRotation();
  // Pass counter of the pitch flip's end: +1, and +1 again 0.1 s later.
  void UpdatexValue();
  void AgainUpdateXvalue();
  // Ends the 3 s after a rotation in which an airborne car re-aligns at once.
  void CarPosResttime();
  // One re-alignment step; as a delayed call it steps by the frame time.
  void CarPosResetManual();
  // One step of the fix-rotation aid.
  void CarReAllign();

  // True while a spin, roll or pitch flip is armed.
  bool HasArmedRotation() const override;
  // Off its wheels and still; off its wheels under a driving surface.
  bool IsWedged() const;
  bool IsSunk() const;
  // Puts the car at the last checkpoint, still, with no stunt armed.
  void PutBack();

 protected:
  void AirborneStep(float dt) override;
  void DownForceStep(float dt) override;
  void RotationStep(float dt) override;
  // Lights the exhaust flames (NosParticals) on every step that burns nitro.
  void OnNitroBurn() override;

 private:
  float wedgedFor_ = 0, sunkFor_ = 0;  // s of scaled time
  float lastGroundY_ = 1e9f;           // m, the body's height when a wheel last touched
  sky::Vec3 startPosition_{0.0f};
  sky::Quat startRotation_ = sky::math::Identity();
  // Scripted turns and aids give the body the spin that turns it (never a
  // pose written over it); the spin goes with the first step that has no turn.
  void ScriptedTurns();
  sky::Quat TurnBy(sky::Rigidbody& rb, sky::Quat delta);
  void AddTurn(sky::Rigidbody& rb, sky::Quat target, float seconds);
  void DropTurns();
  bool stepping_ = false;
  sky::Quat stepPose_ = sky::math::Identity();
  sky::Vec3 turnSpin_{0.0f};  // rad/s the turns gave for the step at physics time turnAt_
  double turnAt_ = -1;
};
