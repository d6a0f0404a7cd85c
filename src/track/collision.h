// A diagnostic probe with no effect on play: logs "Gorilla hit" and the
// contact when an object tagged "player" (lower case) bumps into it.
#pragma once

#include "platform/core/component.h"

class collision : public sky::Component {
  SKY_COMPONENT(collision, sky::Component)
 public:
  void OnCollisionEnter(const sky::Collision& c) override;
};
