// Plays the crocodile's "biteLow" clip slowed down (0.4 by default).
#pragma once

#include "platform/core/component.h"

namespace sky {
class Animation;
}

class AnimationSlowCrocoDile : public sky::Component {
  SKY_COMPONENT(AnimationSlowCrocoDile, sky::Component)
 public:
  sky::Ref<sky::Animation> anim;  // fetched when created
  float animSpeed = 0.4f;

  void Awake() override;
};
