/*
 * Registers the type alone, with no fields or methods to expose.
 */
#include "track/new_behaviour_script.h"

#include "platform/core/codecs.h"

SKY_REGISTER(NewBehaviourScript) {}
