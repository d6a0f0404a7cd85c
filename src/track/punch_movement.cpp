/*
 * Registers the type with no fields or methods to expose.
 */
#include "track/punch_movement.h"

#include "platform/core/codecs.h"

SKY_REGISTER(PunchMovement) {}
