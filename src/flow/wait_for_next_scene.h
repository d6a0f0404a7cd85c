// A timed hop: a scene that holds only this loads the menu (build index 2)
// after a few seconds. In the menu's own scene it would reload it for ever,
// so there it refuses to start.
#pragma once

#include "platform/core/component.h"

class WaitForNextScene : public sky::Component {
  SKY_COMPONENT(WaitForNextScene, sky::Component)
 public:
  static constexpr float kWaitSeconds = 3;  // scaled time
  static constexpr int kNextBuildIndex = 2;  // the menu

  void Start() override;
  void NextScene();
};
