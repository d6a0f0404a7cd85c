/*
 * The step is per frame, not per second: 60 frames move it 60 units.
 */
#include "track/mivngscript.h"

#include "platform/core/codecs.h"

SKY_REGISTER(mivngscript) {}

void mivngscript::Update() { transform()->Translate(sky::math::Forward(), sky::Space::Self); }
