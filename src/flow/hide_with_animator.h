// The end point of a hide animation: an animation event calls Hide().
#pragma once

#include "platform/core/component.h"

class HideWithAnimator : public sky::Component {
  SKY_COMPONENT(HideWithAnimator, sky::Component)
 public:
  void Hide();
};
