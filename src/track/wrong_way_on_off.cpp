/*
 * Shows a board when a collider enters whose grandparent object is tagged Player, and hides it
 * again through a delayed call.
 */
#include "track/wrong_way_on_off.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"

SKY_REGISTER(WrongWayOnOff) {
  t.Field("wrongWayState", &WrongWayOnOff::wrongWayState);
  t.Field("sign", &WrongWayOnOff::sign);
  t.Field("showSeconds", &WrongWayOnOff::showSeconds);
  t.Method("HideSign", &WrongWayOnOff::HideSign);
}

void WrongWayOnOff::OnTriggerEnter(sky::Collider* other) {
  if (!other || !other->gameObject()) return;
  sky::GameObject* p = other->gameObject()->parent();
  sky::GameObject* gp = p ? p->parent() : nullptr;
  if (!gp || !gp->CompareTag("Player")) return;
  if (!wrongWayState || !sign) return;
  sign->SetActive(true);
  // A hide left over from an earlier entry would cut this showing short, so every entry restarts
  // the full delay.
  CancelInvoke("HideSign");
  Invoke(&WrongWayOnOff::HideSign, showSeconds);
}

void WrongWayOnOff::HideSign() {
  if (sign) sign->SetActive(false);
}
