/*
 * Re-seats its own transform beside the target in LateUpdate; with no target set it stays put.
 */
#include "cameras/look_at.h"

#include "platform/core/codecs.h"

SKY_REGISTER(LookAt) {
  t.Field("target", &LookAt::target);
  t.Method("CameraAnimationEvent", &LookAt::CameraAnimationEvent);
}

void LookAt::LateUpdate() {
  if (target) transform()->SetPosition(target->position() + sky::Vec3(-6, 2, 0));
}

void LookAt::CameraAnimationEvent() {}
