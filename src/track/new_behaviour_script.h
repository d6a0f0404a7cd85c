// Placed in some scenes by designers as a hook for later behaviour; it does
// nothing yet, so that the scenes that carry it load as they are.
#pragma once

#include "platform/core/component.h"

class NewBehaviourScript : public sky::Component {
  SKY_COMPONENT(NewBehaviourScript, sky::Component)
};
