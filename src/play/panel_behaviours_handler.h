// On the pause, fail and win panels: time stands still while the panel is
// open; serves the home, next, restart and resume buttons.
#pragma once

#include "platform/core/component.h"

class PanelBehavioursHandler : public sky::Component {
  SKY_COMPONENT(PanelBehavioursHandler, sky::Component)
 public:
  bool restartPressed = false;

  void OnEnable() override;
  void OnDisable() override;

  void OnPress_Home();
  void GotoHome();
  void OnPress_Next();
  void OnPress_Restart();
  void OnPress_Resume();
};
