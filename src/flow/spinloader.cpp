#include "flow/spinloader.h"
#include "flow/scene_fader.h"

#include "platform/core/scene.h"

SKY_REGISTER(spinloader) { t.Method("loadspin", &spinloader::loadspin); }

void spinloader::loadspin() { SceneFader::Go("SpinWheel"); }
