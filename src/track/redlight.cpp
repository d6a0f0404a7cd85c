/*
 * Registers the type with no fields or methods to expose.
 */
#include "track/redlight.h"

#include "platform/core/codecs.h"

SKY_REGISTER(redlight) {}
