/*
 * Turns the blades in each physics step; 0.02 s gives 6 degrees.
 */
#include "track/fans_rotate1.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(FansRotate1) {}

void FansRotate1::FixedUpdate() { transform()->Rotate(sky::math::Forward(), 300 * sky::Time::fixedDeltaTime()); }
