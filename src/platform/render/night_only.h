// Shows the renderers of its object (and below it) only while the scene is
// lit as night, that is while RenderSettings::glow is above 0: headlight
// beams, light pools, anything that would be a grey smear by day. By day it
// keeps them hidden whatever else turns renderers on (a revive showing the
// whole car again); at nightfall it shows them once and then leaves them to
// others (a car blown up at night stays hidden, beams and all). It checks
// every frame, so an environment picked after the object woke shows at once.
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace sky {

class MeshRenderer;

class NightOnly : public Component {
  SKY_COMPONENT(NightOnly, Component)
 public:
  void Awake() override;
  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  // Whether the scene is lit as night as this object last looked.
  bool shown() const { return shown_ == 1; }

 private:
  void Apply();
  std::vector<Ref<MeshRenderer>> renderers_;
  int shown_ = -1;  // unknown until the first Apply
};

}  // namespace sky
