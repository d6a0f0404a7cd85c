// Opens one of the level's panels on its own once the player has control:
// for screenshots of the panels (scripts/gallery) without playing to them.
// Off unless the command line names a panel ("--open-panel pause|fail|win").
// It calls the same operations the HUD's pause button and the level's fail
// and finish volumes call, so the panel opens as it does in play.
#pragma once

#include <string>

#include "platform/core/component.h"

class PanelShowcase : public sky::Component {
  SKY_COMPONENT(PanelShowcase, sky::Component)
 public:
  static inline std::string openPanel;  // "", "pause", "fail" or "win"
  float delay = 1;  // seconds of control before the panel opens

  void Update() override;

 private:
  float held_ = 0;
  bool done_ = false;
};
