// Fades a UI element in when it is activated and clears it 1 s later.
#pragma once

#include "platform/core/component.h"

class Fadeinout : public sky::Component {
  SKY_COMPONENT(Fadeinout, sky::Component)
 public:
  void OnEnable() override;
  void FadOutTime();

 private:
  void fade_In();
  void fade_Out();
};
