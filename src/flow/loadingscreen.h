// A loading overlay with cross-promotion: it survives the scene change it
// covers, keeps the game silent for 4.5 s, shows one of its two promotion
// panels (alternating from one overlay to the next over the run), then goes.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

class loadingscreen : public sky::Component {
  SKY_COMPONENT(loadingscreen, sky::Component)
 public:
  std::vector<sky::Ref<sky::GameObject>> ads;  // the two promotion panels
  // The promoted games' store pages (settings of the overlay).
  std::string promotedGameUrl1;
  std::string promotedGameUrl2;
  float currCountdownValue = 0;
  static inline int count = 0;  // 0: the next overlay shows the first panel

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnPress_CP1();
  void OnPress_CP2();

 private:
  sky::Routine StartCountdown(float countdownValue);
  void Promote(const std::string& url);
};
