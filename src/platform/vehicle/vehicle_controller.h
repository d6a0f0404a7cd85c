// The drivable car: a raycast vehicle on the object's Rigidbody, with four (or
// more) WheelCollider children, an engine with a torque curve, automatic
// gears, speed-sensitive steering, brakes, handbrake and nitro.
//
// Making one (content, see content/resources/TestBench/TestCar.json): an
// object with Rigidbody + VehicleController, a child holding the body's
// BoxCollider, and one child per wheel with a WheelCollider placed at the top
// of its spring.
//
// Inputs: set throttleInput, brakeInput, handbrakeInput, steerInput and
// boostInput directly, or register a VehicleInputSource (the HUD) with
// SetInputSource; a controller with usePlayerInput then copies the five
// inputs from it at every physics step (and once per frame for display),
// writes NoS back each frame, and holds the handbrake at 1 from its creation
// until the first gas above 0.
//
// Physics step (FixedUpdate), always in this order, each stage a virtual hook
// so that the game's stunt extension can derive from this class:
//   1. EngineStep        engine, gears and clutch, brakes, steering (package)
//   2. AirborneStep      airborne check, re-alignment, fix-rotation (game; empty here)
//   3. NitroStep         burns NoS while boost and throttle are both >= 0.8 and
//                        NoS > 5: pushes forward unless HasArmedRotation(),
//                        calls OnNitroBurn() either way; refills slowly otherwise
//   4. DrivingAidsStep   anti-roll bars (package)
//   5. DownForceStep     package default: speed × downForce along the car's
//                        down axis while a wheel touches the ground
//   6. RotationStep      scripted rotations (game; empty here)
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_input.h"
#include "platform/vehicle/wheel_collider.h"

namespace sky {

class Rigidbody;

class VehicleController : public Component {
  SKY_COMPONENT(VehicleController, Component)
 public:
  VehicleController();
  ~VehicleController() override;

  // The most recently created controller (reads empty once it is destroyed).
  static Ref<VehicleController> instance;

  // The shared driver input (the HUD); null for none. Not owned: a source
  // that is an engine object is held by handle and reads null once destroyed.
  static void SetInputSource(VehicleInputSource* source);
  static VehicleInputSource* inputSource();

  // ---- switches ----
  bool canControl = true;     // false: inputs are ignored (the car rolls freely)
  bool engineRunning = true;  // false: no engine torque
  bool engineAudio = true;    // engine sound wanted (showroom copies switch it off)
  bool usePlayerInput = true; // copy the inputs from the input source each frame

  // ---- inputs (copied from the input source each frame when there is one) ----
  float throttleInput = 0;   // 0..1
  float brakeInput = 0;      // 0..1; reverses once the car has stopped
  float handbrakeInput = 0;  // 0..1 (more counts as 1)
  float steerInput = 0;      // -1 left .. 1 right
  float boostInput = 0;      // nitro: burns while >= 0.8 together with the throttle

  // ---- nitro ----
  float NoS = 100;             // amount, 0..100 (top-ups may exceed 100)
  float nitroForce = 9000;     // N, forward push while burning
  float nitroBurnRate = 20;    // amount per second while burning
  float nitroRefillRate = 2;   // amount per second otherwise, up to 100

  // ---- engine and gearbox ----
  float maxEngineTorque = 460;      // N·m at peakTorqueRPM
  float peakTorqueRPM = 4400;       // rpm
  float minEngineRPM = 900;         // rpm, idle
  float maxEngineRPM = 7200;        // rpm, limiter
  std::vector<float> gearRatios{3.4f, 2.2f, 1.6f, 1.22f, 1.0f, 0.84f};
  float reverseGearRatio = 3.3f;
  float finalDriveRatio = 3.6f;
  float drivetrainEfficiency = 0.85f;  // 0..1
  float shiftUpRPM = 6400;          // rpm
  float shiftDownRPM = 3000;        // rpm
  float shiftTime = 0.2f;           // seconds with the clutch open per shift
  float maxSpeed = 260;             // km/h, no drive above
  float maxReverseSpeed = 35;       // km/h

  // ---- steering and brakes ----
  float maxSteerAngle = 34;              // degrees at standstill
  float highSpeedSteerAngle = 9;         // degrees at highSpeedSteerAngleAtSpeed and above
  float highSpeedSteerAngleAtSpeed = 150;// km/h
  float steerSpeed = 160;                // degrees per second the wheels turn
  float brakeForce = 4200;               // N per wheel at full brake
  float handbrakeForce = 7000;           // N per handbrake wheel
  float handbrakeGrip = 0.45f;           // grip factor of handbrake wheels while it is held
  float engineBrakeForce = 220;          // N per driven wheel off the throttle

  // ---- aids ----
  float downForce = 25;    // the down-force factor: N per km/h of speed
  float antiRoll = 9000;   // N per metre of spring difference across an axle

  // ---- state (read by game code) ----
  float speed = 0;         // km/h, the current speed value (game code may add to it)
  int currentGear = 1;     // -1 reverse, 1.. forward
  float engineRPM = 0;     // rpm
  bool nitroBurning = false;

  Rigidbody* rigidbody() const;
  // The wheels the raycast vehicle was built with that still exist.
  std::vector<WheelCollider*> wheels() const;
  bool AnyWheelGrounded() const;
  bool AllWheelsGrounded() const;
  // Speed along the car's own forward axis, m/s (negative when reversing).
  float forwardSpeed() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

  struct Bullet;  // the raycast vehicle (vehicle_controller.cpp)
  Bullet* bullet() const { return bt_.get(); }

 protected:
  virtual void EngineStep(float dt);
  virtual void AirborneStep(float /*dt*/) {}
  virtual bool HasArmedRotation() const { return false; }
  virtual void OnNitroBurn() {}
  virtual void NitroStep(float dt);
  virtual void DrivingAidsStep(float dt);
  virtual void DownForceStep(float dt);
  virtual void RotationStep(float /*dt*/) {}

 private:
  friend class WheelCollider;
  bool EnsureVehicle();
  bool WheelsIntact() const;
  void ReleaseVehicle();
  void CopyPlayerInputs();
  void Park();
  float TorqueAt(float rpm) const;

  std::unique_ptr<Bullet> bt_;
  std::vector<Ref<WheelCollider>> wheels_;  // by handle: a wheel may be destroyed before its car
  Ref<Rigidbody> rb_;
  bool waitingForGas_ = true;  // the start hold: until the first gas from the input source
  float steerAngle_ = 0;       // degrees, right positive
  float shiftTimer_ = 0;
};

}  // namespace sky
