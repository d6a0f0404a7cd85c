#include "track/new_behaviour_script.h"

SKY_REGISTER(NewBehaviourScript) {}
