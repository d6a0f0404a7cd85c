// A wrong-way marker. With `wrongWayState` set, a player's car that drives in
// shows `sign` (a "wrong way" board) for `showSeconds`; with it clear the
// marker is a plain way-mark and shows nothing.
#pragma once

#include "platform/core/component.h"

class WrongWayOnOff : public sky::Component {
  SKY_COMPONENT(WrongWayOnOff, sky::Component)
 public:
  bool wrongWayState = false;
  sky::Ref<sky::GameObject> sign;  // optional
  float showSeconds = 2;           // scaled

  void OnTriggerEnter(sky::Collider* other) override;
  void HideSign();  // delayed call "HideSign"
};
