/*
 * Switches the animator off in Start and books the delayed call that switches it on.
 */
#include "track/animator_enabler_at_time.h"

#include "platform/core/codecs.h"
#include "platform/tween/animator.h"

SKY_REGISTER(AnimatorEnablerAtTime) {
  t.Field("time", &AnimatorEnablerAtTime::time);
  t.Field("animator", &AnimatorEnablerAtTime::animator);
  t.Method("EnableAnimater", &AnimatorEnablerAtTime::EnableAnimater);
}

void AnimatorEnablerAtTime::Start() {
  if (animator) animator->SetEnabled(false);
  Invoke(&AnimatorEnablerAtTime::EnableAnimater, static_cast<float>(time));
}

void AnimatorEnablerAtTime::EnableAnimater() {
  // Tested again, since the animator may be gone after the wait.
  if (animator) animator->SetEnabled(true);
}
