// The HUD's read-outs beside the controls: speed, coins and the level. It
// reads what other components own (the player vehicle's speed, the balance
// stored when the level starts plus the coins picked up in this level, the stored level) and only
// writes a text when its number changes, so a steady frame makes no strings.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Text;
}  // namespace sky

class HudReadouts : public sky::Component {
  SKY_COMPONENT(HudReadouts, sky::Component)
 public:
  sky::Ref<sky::Text> speedText;  // km/h, whole numbers
  sky::Ref<sky::Text> coinsText;
  sky::Ref<sky::Text> levelText;  // "LEVEL 01" for the first level

  void Start() override;
  void Update() override;

 private:
  int storedCoins_ = 0;
  int shownSpeed_ = -1, shownCoins_ = -1, shownLevel_ = -1;
};
