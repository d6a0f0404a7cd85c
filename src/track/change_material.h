// Scrolls the "_MainTex" of its renderer's material along -x with the game
// clock (a conveyor, a flowing surface).
#pragma once

#include "platform/core/component.h"

namespace sky {
class MeshRenderer;
}

class changeMaterial : public sky::Component {
  SKY_COMPONENT(changeMaterial, sky::Component)
 public:
  float scrollSpeed = 2;  // texture widths per second
  sky::Ref<sky::MeshRenderer> rend;  // fetched when created

  void Awake() override;
  void Update() override;
};
