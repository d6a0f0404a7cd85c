#include "flow/spinloader.h"

#include "platform/core/scene.h"

SKY_REGISTER(spinloader) { t.Method("loadspin", &spinloader::loadspin); }

void spinloader::loadspin() { sky::SceneManager::LoadScene("SpinWheel"); }
