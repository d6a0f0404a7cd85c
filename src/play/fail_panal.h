// On the fail panel: the game goes quiet when it opens.
#pragma once

#include "platform/core/component.h"

class FailPanal : public sky::Component {
  SKY_COMPONENT(FailPanal, sky::Component)
 public:
  void OnEnable() override;
};
