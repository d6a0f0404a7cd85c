#include "track/redlight.h"

SKY_REGISTER(redlight) {}
