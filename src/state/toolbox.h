// A registry object that survives scene changes, with static access to three
// services. Nothing fills them today; components use each service's own
// `instance` instead.
#pragma once

#include "platform/core/component.h"

class Toolbox : public sky::Component {
  SKY_COMPONENT(Toolbox, sky::Component)
 public:
  void Awake() override;
  static void Set_HUD(sky::Component* hud) { hudListner = hud; }
  static sky::Component* Soundmanager() { return soundManager.get(); }
  static sky::Component* AdIconHandler() { return adIconHandler.get(); }
  static sky::Component* HUDListner() { return hudListner.get(); }

  // Weak, like every reference between objects: empty once the service is gone.
  static inline sky::Ref<sky::Component> soundManager;
  static inline sky::Ref<sky::Component> adIconHandler;
  static inline sky::Ref<sky::Component> hudListner;
};
