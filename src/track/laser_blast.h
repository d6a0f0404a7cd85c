// A laser gate: a car body that touches the volume while the beam is on
// blows up (explosion shown, car hidden and held) and the level fails 1 s later
// through the game's own failure, so the fail panel, its balance, the
// failure event and the revive work as for any other failure. One blast
// schedules one failure, however many steps the car spends in the beam.
#pragma once

#include "platform/core/component.h"

class LaserBlast : public sky::Component {
  SKY_COMPONENT(LaserBlast, sky::Component)
 public:
  sky::Ref<sky::GameObject> beamer;     // holds the beam's LineRenderer
  sky::Ref<sky::GameObject> explosion;
  sky::Ref<sky::GameObject> failpannal; // used only where no level flow runs

  void OnTriggerEnter(sky::Collider* other) override;
  void OnTriggerStay(sky::Collider* other) override;
  void failed();  // delayed call "failed"

  bool BeamOn() const;

 private:
  void Touch(sky::Collider* other);
  void Blast(sky::GameObject* victim);
  bool failPending_ = false;
};
