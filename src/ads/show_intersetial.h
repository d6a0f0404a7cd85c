// Shows the interstitial, when one is ready, each time its object appears.
#pragma once

#include "platform/core/component.h"

class ShowIntersetial : public sky::Component {
  SKY_COMPONENT(ShowIntersetial, sky::Component)
 public:
  void OnEnable() override;
};
