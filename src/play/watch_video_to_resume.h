// The revive offer after a failure: a 5 s ring; watching the video revives,
// running out hides the offer and shows `failAd`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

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
  // Raised when the rewarded video has been watched to its end; the scene
  // binds the revive to it.
  sky::Event OnVideoWatched;

  void Start() override;
  void OnEnable() override;
  void Update() override;

  // The offer's button: plays the rewarded video. With no video ready
  // nothing happens (the next one is fetched) and the offer runs on.
  void PlayRewardedVideo();
  void watchVideoToRevive();
  void resumeGame();

 private:
  sky::Routine StartCountdown(float countdownValue);
};
