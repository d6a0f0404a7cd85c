// The ghost of a recorded run: a see-through copy of the player's car that
// drives where the recorded car drove, step for step with the player's own
// run. It has no collider, no body and no sound; nothing in the run can
// touch it or tell it is there.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "play/replay_file.h"
#include "state/database_strings.h"

class ReplayGhost : public sky::Component {
  SKY_COMPONENT(ReplayGhost, sky::Component)
 public:
  // The stored setting that shows ghosts (int 0/1, default 1).
  static inline const std::string& kSettingKey = DatabaseStrings::GhostCar;
  static bool enabled();
  static void SetEnabled(bool on);

  // A ghost of `run` dressed like `car` (its meshes, see-through), at the
  // run's first pose until control starts.
  static ReplayGhost* Create(sky::GameObject* car, std::shared_ptr<const replay::Run> run);

  // Shows the gap to the ghost at a checkpoint under `banner` (the HUD's
  // checkpoint text), green when ahead, red when behind; NaN hides it.
  static void ShowGap(sky::GameObject* banner, float secondsBehind);

  std::shared_ptr<const replay::Run> run;
  float alpha = 0.35f;  // how much of the car shows

  void LateUpdate() override;
  // Puts the ghost at control step `step` (fractions between steps).
  void ShowAt(double step);
};
