// A hazard's sound, heard from where it is: a component on the moving part
// of a hazard template (content/resources/Hazards), played as its mode says.
//
//   "loop"   plays while the object is active (a turntable's motor)
//   "drawn"  plays while the object's line renderer is on (a laser's beam)
//   "pass"   once each time the object speeds up through `passSpeed` m/s (a
//            pendulum swinging through the bottom, a hammer coming down);
//            ready again once it has slowed below half of it
//   "start"  once when the object appears (a fire ball, an explosion)
//
// Like the car's sounds it follows the effects switch, SoundVolume and the
// game's clock (world_sound.h).
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class AudioClip;
class AudioSource;
}  // namespace sky

class HazardSound : public sky::Component {
  SKY_COMPONENT(HazardSound, sky::Component)
 public:
  std::shared_ptr<sky::AudioClip> clip;
  std::string mode = "loop";  // loop, drawn, pass, start
  float volume = 1;           // 0..1
  float passSpeed = 6;        // m/s, for "pass"
  float minDistance = 6;      // metres: full volume within this distance

  // Times the clip was started (one-shots) or a loop began, for tests.
  int plays() const { return plays_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Ready();
  sky::AudioSource* source_ = nullptr;
  sky::Vec3 last_{0.0f};
  bool haveLast_ = false;
  bool armed_ = true;
  bool startPending_ = false;
  int plays_ = 0;
};
