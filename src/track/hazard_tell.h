// The warning a hazard gives before it strikes: a lamp (the renderer on the
// same object, through its own copy of its material) flashes during the last
// `warnSeconds` before the hammer comes down or the laser's beam comes on,
// glows steadily while the beam is on, and is dark otherwise. It only reads
// the hazard's own clock, so it is in step at every frame rate.
#pragma once

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class MeshRenderer;
}  // namespace sky

class HazardTell : public sky::Component {
  SKY_COMPONENT(HazardTell, sky::Component)
 public:
  sky::Ref<sky::GameObject> hazard;  // holds the Pendulum (hammer) or the BeamCycle (laser)
  float warnSeconds = 1.2f;          // seconds of warning before the strike
  float flashesPerSecond = 4;
  sky::Color lit{1.0f, 0.55f, 0.08f, 1};  // the lamp's emission when on

  void Awake() override;
  void Start() override;
  void Update() override;
  // Seconds until the next strike (0 while the beam is on), -1 with nothing to watch.
  float SecondsToStrike() const;
  // Whether the lamp is lit at this moment.
  bool Lit() const;

 private:
  sky::Ref<sky::MeshRenderer> renderer_;
  bool shown_ = false, known_ = false;
};
