// Alternates a figure's two animations ("anim1", "anim2") every
// `TimeShiftAnim` seconds, starting with "anim2".
#pragma once

#include "platform/core/component.h"

namespace sky {
class Animator;
}

class HumanoidRandomAnimatons : public sky::Component {
  SKY_COMPONENT(HumanoidRandomAnimatons, sky::Component)
 public:
  sky::Ref<sky::Animator> ANIM;
  float TimeShiftAnim = 3;  // scaled seconds

  void Start() override;
  void Anim_First();   // delayed call "Anim_First"
  void Anim_Second();  // delayed call "Anim_Second"
};
