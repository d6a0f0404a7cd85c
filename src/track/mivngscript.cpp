#include "track/mivngscript.h"

SKY_REGISTER(mivngscript) {}

void mivngscript::Update() { transform()->Translate(sky::math::Forward(), sky::Space::Self); }
