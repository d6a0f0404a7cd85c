#include "track/pendulum.h"

#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/math/math.h"

SKY_REGISTER(Pendulum) {
  t.Field("angle", &Pendulum::angle);
  t.Field("speed", &Pendulum::speed);
  t.Field("startTime", &Pendulum::startTime);
  t.Method("resetTimer", &Pendulum::resetTimer);
}

namespace {
// Wrapped once, as the swing's ends are worked out once.
float WrapOnce(float z) {
  if (z > 180) return z - 360;
  if (z < -180) return z + 360;
  return z;
}

sky::Vec4 Held(sky::Quat q) { return {q.x, q.y, q.z, q.w}; }
sky::Quat Rotation(sky::Vec4 v) { return sky::Quat(v.w, v.x, v.y, v.z); }
}  // namespace

sky::Quat Pendulum::qStart() const { return Rotation(start_); }
sky::Quat Pendulum::qEnd() const { return Rotation(end_); }

void Pendulum::Awake() {
  sky::Vec3 e = transform()->eulerAngles();
  start_ = Held(sky::math::Euler(e.x, e.y, WrapOnce(e.z + angle)));
  end_ = Held(sky::math::Euler(e.x, e.y, WrapOnce(e.z - angle)));
}

void Pendulum::FixedUpdate() {
  startTime += sky::Time::fixedDeltaTime();
  float t = (std::sin(startTime * speed + static_cast<float>(M_PI) / 2) + 1) * 0.5f;
  // Normalised linear blend, not the spherical one: the designers tuned the
  // swing's feel with it.
  transform()->SetRotation(sky::math::Lerp(qStart(), qEnd(), t));
}

void Pendulum::resetTimer() { startTime = 0; }
