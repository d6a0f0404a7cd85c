#include "track/punch_movement.h"

SKY_REGISTER(PunchMovement) {}
