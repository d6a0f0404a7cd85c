// Something on the track the player's car can knock over or pick up: a crate
// that breaks (its intact object swapped for the broken one), a ball, a
// bowling pin or a coin (one more coin in the level's takings, with the HUD's
// coin effect). Each kind plays its own sound; by default the prop vanishes
// 1 s after the hit. A prop that falls into a "LevelFail" volume is removed.
#pragma once

#include "platform/core/component.h"
#include "track/part_counter.h"

enum class PropType { Box = 0, Ball = 1, BowlingPin = 2, Coin = 3 };

class PropHit : public sky::Component {
  SKY_COMPONENT(PropHit, sky::Component)
 public:
  PropType propType = PropType::Box;
  sky::Ref<sky::GameObject> mainObject;      // the intact crate
  sky::Ref<sky::GameObject> afterHitObject;  // the broken crate
  bool hideAfterHit = true;
  float hideAfterHitWait = 1;  // scaled seconds
  bool playOneShot = false;    // a crate has broken: later hits are ignored

  void OnCollisionEnter(const sky::Collision& c) override;
  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerExit(sky::Collider* other) override;
  void OnDisable() override;

  void PropHitFunction(sky::Transform* collideTransform);
  void HideAfterHit();  // delayed call "HideAfterHit"

 private:
  void Touch(sky::GameObject* other, sky::Transform* t);
  track::PartCounter parts_;
};
