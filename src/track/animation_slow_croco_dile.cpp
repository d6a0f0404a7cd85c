/*
 * Sets the clip's speed once, in Awake, so a later change to animSpeed has no effect.
 */
#include "track/animation_slow_croco_dile.h"

#include "platform/core/codecs.h"
#include "platform/tween/animation.h"

SKY_REGISTER(AnimationSlowCrocoDile) { t.Field("animSpeed", &AnimationSlowCrocoDile::animSpeed); }

void AnimationSlowCrocoDile::Awake() {
  anim = GetComponent<sky::Animation>();
  if (anim) anim->SetSpeed("biteLow", animSpeed);
}
