// A timed hop: a scene that holds only this loads build index 2 (the menu)
// after a few seconds.
#pragma once

#include "platform/core/component.h"

class WaitForNextScene : public sky::Component {
  SKY_COMPONENT(WaitForNextScene, sky::Component)
 public:
  static constexpr float kWaitSeconds = 3;  // scaled time
  static constexpr int kNextBuildIndex = 2;

  void Start() override;
  void NextScene();
};
