// On the player vehicle: remembers a revive point at every "watchVideo"
// volume and puts the vehicle back there after a rewarded video.
#pragma once

#include "platform/core/component.h"

class watchvideo : public sky::Component {
  SKY_COMPONENT(watchvideo, sky::Component)
 public:
  sky::Ref<sky::GameObject> posToRestart;  // revive-point marker (not a child of the vehicle)
  sky::Ref<sky::GameObject> failPanal;

  void OnTriggerEnter(sky::Collider* other) override;

  void watchedViedo();
  void ResumeInGame();
  void resumeBike();
  void reumeBikeInGame();

 private:
  void MoveToRevivePoint();
};
