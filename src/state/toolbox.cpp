/*
 * Keeps its object alive across scene loads, from Awake on.
 */
#include "state/toolbox.h"

#include "platform/core/codecs.h"
#include "platform/core/scene.h"

SKY_REGISTER(Toolbox) {}

void Toolbox::Awake() { sky::DontDestroyOnLoad(gameObject()); }
