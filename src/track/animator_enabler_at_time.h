// Holds an animator off for the first `time` seconds of the scene.
#pragma once

#include <cstdint>

#include "platform/core/component.h"

namespace sky {
class Animator;
}

class AnimatorEnablerAtTime : public sky::Component {
  SKY_COMPONENT(AnimatorEnablerAtTime, sky::Component)
 public:
  int32_t time = 5;  // scaled seconds
  sky::Ref<sky::Animator> animator;

  void Start() override;
  void EnableAnimater();  // delayed call "EnableAnimater"
};
