/*
 * Two delayed calls schedule each other in turn, so the alternation runs without an Update.
 */
#include "track/humanoid_random_animatons.h"

#include "platform/core/codecs.h"
#include "platform/tween/animator.h"

SKY_REGISTER(HumanoidRandomAnimatons) {
  t.Field("ANIM", &HumanoidRandomAnimatons::ANIM);
  t.Field("TimeShiftAnim", &HumanoidRandomAnimatons::TimeShiftAnim);
  t.Method("Anim_First", &HumanoidRandomAnimatons::Anim_First);
  t.Method("Anim_Second", &HumanoidRandomAnimatons::Anim_Second);
}

// With the default 3, "anim2" is set at 3 s, "anim1" at 6 s and "anim2" again at 9 s.
void HumanoidRandomAnimatons::Start() { Invoke(&HumanoidRandomAnimatons::Anim_Second, TimeShiftAnim); }

void HumanoidRandomAnimatons::Anim_First() {
  if (ANIM) {
    ANIM->SetBool("anim2", false);
    ANIM->SetBool("anim1", true);
  }
  // Outside the check on ANIM, so the chain goes on while no animator is set.
  Invoke(&HumanoidRandomAnimatons::Anim_Second, TimeShiftAnim);
}

void HumanoidRandomAnimatons::Anim_Second() {
  if (ANIM) {
    ANIM->SetBool("anim1", false);
    ANIM->SetBool("anim2", true);
  }
  Invoke(&HumanoidRandomAnimatons::Anim_First, TimeShiftAnim);
}
