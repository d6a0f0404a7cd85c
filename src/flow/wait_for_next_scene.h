// A timed hop: a scene that holds only this loads the scene after it in the
// build list (the menu, index 2 behind the splash) after a few seconds.
#pragma once

#include "platform/core/component.h"

class WaitForNextScene : public sky::Component {
  SKY_COMPONENT(WaitForNextScene, sky::Component)
 public:
  static constexpr float kWaitSeconds = 3;  // scaled time
  static constexpr int kNextBuildIndex = 2;  // when the hop's own place is unknown

  void Start() override;
  void NextScene();
};
