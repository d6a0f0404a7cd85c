// The revive offer after a failure: a 5 s ring; watching the video revives,
// running out hides the offer and shows `failAd`.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Image;
}

class watchVideoToResume : public sky::Component {
  SKY_COMPONENT(watchVideoToResume, sky::Component)
 public:
  sky::Ref<sky::GameObject> Player;  // found by the tag "Player"
  float currCountdownValue = 0;
  sky::Ref<sky::Image> cooldown;  // the countdown ring
  bool coolingDown = false;
  float waitTime = 10;  // the ring gains 2 / waitTime per second
  sky::Ref<sky::GameObject> failAd;

  void Start() override;
  void OnEnable() override;
  void Update() override;

  void watchVideoToRevive();
  void resumeGame();

 private:
  sky::Routine StartCountdown(float countdownValue);
};
