/*
 * Awake replaces any `angle` set in the scene with the object's own; each step then writes the
 * whole rotation from it, overriding other turns.
 */
#include "track/rotate.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(Rotate) { t.Field("angle", &Rotate::angle); }

void Rotate::Awake() { angle = transform()->eulerAngles(); }

void Rotate::FixedUpdate() {
  // A 0.02 s step adds 2 degrees.
  angle.y += sky::Time::fixedDeltaTime() * 100;
  transform()->SetEulerAngles(angle);
}
