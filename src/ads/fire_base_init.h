// Readies the analytics sink once at start-up and says in the log whether it
// can record.
#pragma once

#include "platform/core/component.h"

class FireBaseInit : public sky::Component {
  SKY_COMPONENT(FireBaseInit, sky::Component)
 public:
  void Start() override;
};
