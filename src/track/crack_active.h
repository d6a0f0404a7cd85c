// A crack in the road shown for 2 s where a hammer ("Hammer") strikes.
#pragma once

#include "platform/core/component.h"

namespace sky {
class SpriteRenderer;
}

class CrackActive : public sky::Component {
  SKY_COMPONENT(CrackActive, sky::Component)
 public:
  sky::Ref<sky::SpriteRenderer> Crack;

  void OnTriggerEnter(sky::Collider* other) override;
  void CrackOff();  // delayed call "CrackOff"
};
