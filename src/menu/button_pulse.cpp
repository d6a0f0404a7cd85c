/*
 * Starts or stops a button's pulse, ignoring a null object; the scale reset does not depend on
 * finding an Animation, so a button without one gets it too.
 */
#include "menu/button_pulse.h"

#include "platform/core/game_object.h"
#include "platform/tween/animation.h"

void SetButtonPulse(sky::GameObject* g, bool on) {
  if (!g) return;
  if (auto* a = g->GetComponent<sky::Animation>()) {
    if (on) {
      a->Play();
    } else {
      a->Stop();
    }
  }
  if (!on) g->transform()->SetLocalScale(sky::Vec3(1.0f));
}

bool ButtonPulsing(const sky::GameObject* g) {
  auto* a = g ? g->GetComponent<sky::Animation>() : nullptr;
  return a && a->isPlaying();
}
