/*
 * Each chosen axis gets its own turn in the same step, and the turns add up. With speed 1 and 50
 * steps a second, that is 50 degrees a second per axis.
 */
#include "track/rotate_always.h"

#include "platform/core/codecs.h"

SKY_REGISTER(RotateAlways) {
  t.Field("speed", &RotateAlways::speed);
  t.Field("xRotation", &RotateAlways::xRotation);
  t.Field("yRotation", &RotateAlways::yRotation);
  t.Field("zRotation", &RotateAlways::zRotation);
}

void RotateAlways::FixedUpdate() {
  if (xRotation) transform()->Rotate(sky::math::Right(), speed);
  if (yRotation) transform()->Rotate(sky::math::Up(), speed);
  if (zRotation) transform()->Rotate(sky::math::Forward(), speed);
}
