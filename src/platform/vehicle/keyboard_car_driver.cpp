#include "platform/vehicle/keyboard_car_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sky {

SKY_REGISTER(KeyboardCarDriver) { t.Field("deadZone", &KeyboardCarDriver::deadZone); }

void KeyboardCarDriver::Update() {
  VehicleController* car = VehicleController::instance.get();
  if (!car) return;
  // The player's bindings, as in a level: analogue sources give their travel.
  auto value = [this](InputAction a) {
    float v = Controls::Value(a);
    return v > deadZone ? v : 0.0f;
  };
  float gas = value(InputAction::Gas);
  float brake = value(InputAction::Brake);
  float steer = value(InputAction::SteerRight) - value(InputAction::SteerLeft);
  bool boost = Controls::Held(InputAction::Nitro);
  bool handbrake = Controls::Held(InputAction::Handbrake);
  // Only while someone drives: a car that scripts or tests steer keeps its
  // inputs until a key or the pad is touched, and gets them back to rest on release.
  bool touched = gas > 0 || brake > 0 || steer != 0 || boost || handbrake;
  if (!touched && !driving_) return;
  driving_ = touched;
  car->throttleInput = std::clamp(gas, 0.0f, 1.0f);
  car->brakeInput = std::clamp(brake, 0.0f, 1.0f);
  car->steerInput = std::clamp(steer, -1.0f, 1.0f);
  car->boostInput = boost ? 1.0f : 0.0f;
  car->handbrakeInput = handbrake ? 1.0f : 0.0f;
  // The camera action (C) cycles the chase camera's views.
  if (Controls::Pressed(InputAction::Camera))
    if (VehicleCamera* cam = VehicleCamera::instance.get()) cam->ChangeCamera();
}

}  // namespace sky
