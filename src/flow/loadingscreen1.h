// A loading overlay with a progress bar that fills in about 4 s and then
// hides itself, unless the overlay is named "MainLoading" (which stays, its
// bar stopped, until the scene replaces it).
#pragma once

#include "platform/core/component.h"

namespace sky {
class Slider;
}

class loadingscreen1 : public sky::Component {
  SKY_COMPONENT(loadingscreen1, sky::Component)
 public:
  sky::Ref<sky::Slider> loadingBar;  // 0..1
  float waitTime = 10;               // scale of the fill speed
  bool coolingDown = false;          // the bar is filling
  float currCountdownValue = 0;

  void OnEnable() override;
  void Update() override;

 private:
  sky::Routine StartCountdown();
};
