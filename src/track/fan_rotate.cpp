/*
 * Turns the object by the full speed on each Update, with no time step applied: 6 degrees at 60
 * frames a second makes one turn a second.
 */
#include "track/fan_rotate.h"

#include "platform/core/codecs.h"

SKY_REGISTER(FanRotate) {
  sky::RegisterEnum<FanRotate::Axis>({{"X", 0}, {"Y", 1}, {"Z", 2}});
  t.Field("speed", &FanRotate::speed);
  t.Field("RotateAxis", &FanRotate::RotateAxis);
}

void FanRotate::Update() {
  sky::Vec3 axis = RotateAxis == Axis::Z ? sky::math::Forward()
                   : RotateAxis == Axis::Y ? sky::math::Up()
                                           : sky::math::Right();  // any other value: x
  transform()->Rotate(axis, speed);
}
