/*
 * Deactivates its own game object when the registered method is called.
 */
#include "flow/hide_with_animator.h"

#include "platform/core/codecs.h"

SKY_REGISTER(HideWithAnimator) { t.Method("Hide", &HideWithAnimator::Hide); }

void HideWithAnimator::Hide() { gameObject()->SetActive(false); }
