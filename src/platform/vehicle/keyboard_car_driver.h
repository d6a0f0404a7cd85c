// Drives the current car straight from the keyboard or a gamepad (the
// player's bindings, as in a level), for test scenes that have no HUD (the
// test bench, the sandbox). The game itself drives through its HUD.
#pragma once

#include "platform/core/component.h"

namespace sky {

class KeyboardCarDriver : public Component {
  SKY_COMPONENT(KeyboardCarDriver, Component)
 public:
  float deadZone = 0.2f;  // of the gamepad stick, 0..1
  void Update() override;

 private:
  bool driving_ = false;
};

}  // namespace sky
