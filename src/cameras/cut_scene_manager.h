// Hands a cut-scene over to the driving HUD: on the first frame its timeline
// player is not playing, it shows the HUD and hides the cut-scene (the
// timeline player's parent). Once only.
#pragma once

#include "platform/core/component.h"

namespace sky {
class PlayableDirector;
}

class CutSceneManager : public sky::Component {
  SKY_COMPONENT(CutSceneManager, sky::Component)
 public:
  sky::Ref<sky::PlayableDirector> playabledirector;
  bool on_complete_timeline = false;

  void Update() override;
};
