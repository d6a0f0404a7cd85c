/*
 * Raises speed while it is below 1, then moves the object by it, unscaled by frame time.
 */
#include "track/runner.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(Runner) {
  t.Field("speed", &Runner::speed);
  t.Field("acceleration", &Runner::acceleration);
}

void Runner::Update() {
  if (speed < 1) speed += acceleration * sky::Time::deltaTime();
  transform()->SetPosition(transform()->position() + sky::math::Forward() * speed);
}
