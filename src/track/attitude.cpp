#include "track/attitude.h"

#include <cmath>

#include "platform/math/math.h"
#include "platform/physics/rigidbody.h"

namespace track {

sky::Vec3 TurnVelocity(sky::Quat from, sky::Quat to, float seconds) {
  if (!(seconds > 0)) return sky::Vec3(0);
  sky::Quat d = glm::normalize(to * glm::inverse(from));
  if (d.w < 0) d = -d;  // q and -q are one rotation: take the short way
  sky::Vec3 v(d.x, d.y, d.z);
  float s = glm::length(v);
  if (s < 1e-7f) return v * (2.0f / seconds);  // small angle: angle ≈ 2 |v|
  float angle = 2.0f * std::atan2(s, d.w);
  return v * (angle / (s * seconds));
}

void TurnToward(sky::Rigidbody& body, sky::Quat target, float seconds) {
  if (body.isKinematic) {
    body.MoveRotation(target);
    return;
  }
  body.SetAngularVelocity(TurnVelocity(body.rotation(), target, seconds));
}

}  // namespace track
