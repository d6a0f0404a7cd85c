/*
 * The turn is relative to the current rotation, so after a pause it carries on from wherever the
 * table was left.
 */
#include "track/platform_rotation.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(PlatformRotation) { t.Field("speed", &PlatformRotation::speed); }

void PlatformRotation::FixedUpdate() { transform()->Rotate(-sky::math::Up(), speed * sky::Time::fixedDeltaTime()); }
