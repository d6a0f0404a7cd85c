/*
 * A speed of 90 gives a quarter turn each second; the default 0 leaves the object still.
 */
#include "track/rotate_circle.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(Rotate_Circle) { t.Field("speed", &Rotate_Circle::speed); }

void Rotate_Circle::FixedUpdate() { transform()->Rotate(sky::math::Right(), speed * sky::Time::fixedDeltaTime()); }
