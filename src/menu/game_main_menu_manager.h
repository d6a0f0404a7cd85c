// The menu scene's controller. Only the part the gameplay scene and the
// settings panel reach is here for now; the window stack grows around it.
#pragma once

#include "platform/core/component.h"

class GameMainMenuManager : public sky::Component {
  SKY_COMPONENT(GameMainMenuManager, sky::Component)
 public:
  // The menu component of the loaded menu scene; empty outside the menu.
  static inline sky::Ref<GameMainMenuManager> instance;
  // Index of the level last started from the menu. The win panels of the
  // self-contained finish read it as a level number.
  static inline int levelNum = 0;

  void Awake() override;
  // Goes back one window.
  void Back();
  // Pushes a music volume to the menu's music sources.
  void SetMusicVolume(float volume);
};
