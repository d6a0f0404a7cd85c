/*
 * Turns the blades in each physics step; 0.02 s gives 2 degrees.
 */
#include "track/fans_rotate.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(FansRotate) {}

void FansRotate::FixedUpdate() { transform()->Rotate(sky::math::Up(), 100 * sky::Time::fixedDeltaTime()); }
