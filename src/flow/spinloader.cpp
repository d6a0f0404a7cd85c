/*
 * Exposes loadspin to scene data by name and hands the wheel's scene to SceneFader::Go.
 */
#include "flow/spinloader.h"
#include "flow/scene_fader.h"

#include "flow/scene_names.h"
#include "platform/core/codecs.h"
#include "platform/core/scene.h"

SKY_REGISTER(spinloader) { t.Method("loadspin", &spinloader::loadspin); }

void spinloader::loadspin() { SceneFader::Go(scenes::kSpinWheel); }
