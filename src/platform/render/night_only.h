// Shows the renderers of its object (and below it) only while the scene is
// lit as night, that is while RenderSettings::glow is above 0: headlight
// beams, light pools, anything that would be a grey smear by day. It checks
// every frame, so an environment picked after the object woke, or a
// settings change, shows at once.
#pragma once

#include "platform/core/component.h"

namespace sky {

class NightOnly : public Component {
  SKY_COMPONENT(NightOnly, Component)
 public:
  void Awake() override { Apply(); }
  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  // Whether the renderers are shown now.
  bool shown() const { return shown_ == 1; }

 private:
  void Apply();
  int shown_ = -1;  // unknown until the first Apply
};

}  // namespace sky
