// A fire-ball launcher: a copy of `FireBallTemplate` under `initPos` at the
// start and then every `delayTime` seconds. The copies move and hurt by their
// own components; the launcher never removes them.
#pragma once

#include "platform/core/component.h"

class FireBallEffect : public sky::Component {
  SKY_COMPONENT(FireBallEffect, sky::Component)
 public:
  sky::Ref<sky::Transform> initPos;
  float delayTime = 5;  // scaled seconds between launches
  sky::Ref<sky::GameObject> FireBallTemplate;
  float waitTime = 0;

  void Awake() override;
  void FixedUpdate() override;

 private:
  void Launch();
};
