// Shows which key or gamepad control does an action, on the Text of its own
// object: "GAS" becomes "GAS\n[W]" at the keyboard and "GAS\n(RT)" once the
// pad is in use, in the pad's own names ("R2" on a PlayStation pad). It
// follows rebinding and hot-plugging every frame. On a pad the name is drawn
// as the pad's own glyph (pad_glyph.h); the text keeps the name.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace sky {

class ControlHint : public Component {
  SKY_COMPONENT(ControlHint, Component)
 public:
  std::string action;   // an action name: "Gas", "Nitro", "MenuAccept" (controls.h)
  std::string caption;  // the text before the hint; empty: the Text's own text at start
  bool newLine = true;  // the hint under the caption, else after it

  void Awake() override;
  void Update() override;
  // The text the hint shows now ("" for an unknown action).
  std::string Hint() const;

 private:
  int action_ = -1;
};

}  // namespace sky
