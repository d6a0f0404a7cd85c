// A fire-ball launcher: a copy of `FireBallTemplate` under `initPos` at the
// start and then every `delayTime` seconds. The copies move and hurt by their
// own components; each burns out (is destroyed) `burnOutSeconds` after its
// launch, so a level does not fill with balls rolling on for ever.
#pragma once

#include <vector>

#include "platform/core/component.h"

class FireBallEffect : public sky::Component {
  SKY_COMPONENT(FireBallEffect, sky::Component)
 public:
  sky::Ref<sky::Transform> initPos;
  float delayTime = 5;  // scaled seconds between launches
  sky::Ref<sky::GameObject> FireBallTemplate;
  float waitTime = 0;
  float burnOutSeconds = 9;  // scaled seconds a copy lives; 0 or less: for ever

  // The copies still burning, oldest first (tests).
  int liveCopies() const;

  void Awake() override;
  void FixedUpdate() override;

 private:
  void Launch();
  struct Copy {
    sky::Ref<sky::GameObject> ball;
    double launched;  // fixed time, s
  };
  std::vector<Copy> copies_;
};
