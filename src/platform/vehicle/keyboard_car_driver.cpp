#include "platform/vehicle/keyboard_car_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sky {

SKY_REGISTER(KeyboardCarDriver) { t.Field("deadZone", &KeyboardCarDriver::deadZone); }

void KeyboardCarDriver::Update() {
  VehicleController* car = VehicleController::instance.get();
  if (!car) return;
  auto key = [](KeyCode k) { return Input::GetKey(k) ? 1.0f : 0.0f; };
  float gas = std::max({key(KeyCode::W), key(KeyCode::UpArrow), Input::GetGamepadAxis(GamepadAxis::RightTrigger)});
  float brake = std::max({key(KeyCode::S), key(KeyCode::DownArrow), Input::GetGamepadAxis(GamepadAxis::LeftTrigger)});
  float steer = key(KeyCode::D) + key(KeyCode::RightArrow) - key(KeyCode::A) - key(KeyCode::LeftArrow);
  float stick = Input::GetGamepadAxis(GamepadAxis::LeftX);
  if (std::fabs(stick) > deadZone) steer += stick;
  bool boost = Input::GetKey(KeyCode::LeftShift) || Input::GetGamepadButton(GamepadButton::South);
  bool handbrake = Input::GetKey(KeyCode::Space) || Input::GetGamepadButton(GamepadButton::East);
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
  // C cycles the chase camera's views.
  if (Input::GetKeyDown(KeyCode::C) || Input::GetGamepadButtonDown(GamepadButton::North))
    if (VehicleCamera* cam = VehicleCamera::instance.get()) cam->ChangeCamera();
}

}  // namespace sky
