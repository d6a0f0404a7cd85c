// Two scene-switch buttons and a panel close button of the HUD.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Animation;
}

class Handling : public sky::Component {
  SKY_COMPONENT(Handling, sky::Component)
 public:
  sky::Ref<sky::GameObject> panel;
  sky::Ref<sky::Animation> anim;

  void swtich(int index);        // loads build index `index`
  void swtichCancel(int index);  // the same
  void on_go();                  // hides `panel`
};
