// Animator: runs an AnimatorController (see animator_controller.h) on its
// object. Gameplay code flips bool parameters and the controller's transitions
// choose the state whose clip plays.
//
//   {"type": "Animator", "controller": "animations/humanoid.controller.json",
//    "updateMode": "UnscaledTime"}
//
// The default state is entered when the component first wakes. Each frame the
// Animator first takes at most one transition whose conditions hold, then
// advances the current state's clip. While disabled (or its object inactive)
// it does not advance and keeps its state and parameters. With
// updateMode UnscaledTime it runs on real time, so pause panels animate while
// the time scale is 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/tween/animator_controller.h"

namespace sky {

class Animator : public Component {
  SKY_COMPONENT(Animator, Component)
 public:
  std::shared_ptr<AnimatorController> controller;
  AnimationUpdateMode updateMode = AnimationUpdateMode::Normal;
  float speed = 1;  // multiplies every state's speed

  // An unknown parameter logs an error naming the object and changes nothing.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;  // false for an unknown parameter
  // Enters the named state from its start (no transition needed).
  bool Play(const std::string& stateName);

  const std::string& currentState() const;  // "" without a controller
  bool IsInState(const std::string& stateName) const { return currentState() == stateName; }
  // Passes of the current state's clip so far (0.5 = half way through the first).
  float normalizedTime() const;

  void Awake() override;
  void Update() override;

 private:
  void Setup();
  void Enter(int state);
  void PublishedPlay(const std::string& stateName) { Play(stateName); }

  const AnimatorController* built_ = nullptr;
  std::vector<bool> values_;
  std::vector<ClipPlayback> playbacks_;  // one per state
  int current_ = -1;
  double time_ = 0;  // seconds of the current state's clip
  bool fresh_ = false;
  uint64_t serial_ = 0;  // moves on every state change
};

}  // namespace sky
