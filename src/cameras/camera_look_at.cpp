/*
 * Computes the camera's place on the circle from the time since Start, not from the previous
 * position, so the path is the same at any frame rate.
 */
#include "cameras/camera_look_at.h"

#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(CameraLookAt) {
  t.Field("target", &CameraLookAt::target);
  t.Field("radius", &CameraLookAt::radius);
  t.Field("vel", &CameraLookAt::vel);
}

void CameraLookAt::Start() { startTime_ = sky::Time::time(); }

void CameraLookAt::Update() {
  float t = static_cast<float>(sky::Time::time() - startTime_);
  // At t = 0 this is (radius, 0, -10); with vel 5 a full turn takes about 1.26 s.
  transform()->SetPosition({radius * std::cos(t * vel), radius * std::sin(t * vel), -10});
  if (target) transform()->LookAt(target->transform()->position());
}
