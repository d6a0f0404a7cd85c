// Hands a cut-scene over to the driving HUD: on the first frame its timeline
// player is not playing, it shows the HUD and hides the cut-scene (the
// timeline player's parent). Once only.
//
// While it plays, the live shot keeps the player's car framed: the content
// places each shot camera, and the shot turns to the car and narrows its view
// with the car's distance (never wider than the content's), so a car flying
// off a tower does not shrink to a speck or leave the picture.
#pragma once

#include <vector>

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
  void LateUpdate() override;

 private:
  std::vector<float> contentFov_;  // each shot's field of view as the content set it
};
