// On the fail panel: the game goes quiet when it opens, and the coins the run
// picked up (which the HUD counted) are named as unpaid: only a win pays them.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Text;
}

class FailPanal : public sky::Component {
  SKY_COMPONENT(FailPanal, sky::Component)
 public:
  sky::Ref<sky::Text> unpaidText;  // optional; shown only when the run picked some up

  void OnEnable() override;
};
