// Where a player vehicle gets its five driving inputs from. The HUD owns the
// values; the controller copies them once per frame and writes its nitro
// amount back, so the package never knows the HUD's class.
#pragma once

namespace sky {

struct DriverInputs {
  float gas = 0;        // 0..1
  float brake = 0;      // 0..1
  float handbrake = 0;  // 0 or more (the HUD sends 10 while held; above 1 counts as 1)
  float steer = 0;      // -1 left .. 1 right
  float nos = 0;        // 0..1 (boost)
};

class VehicleInputSource {
 public:
  virtual ~VehicleInputSource() = default;
  virtual DriverInputs ReadDriverInputs() const = 0;
  // The controller's nitro amount (0..100, more after top-ups), every frame.
  virtual void WriteNitro(float amount) = 0;
};

}  // namespace sky
