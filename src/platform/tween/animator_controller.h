// The state machine an Animator runs, from a JSON file under content/animations/:
//
//   {
//     "parameters": {"anim1": false, "anim2": false},   // bool parameters and their start values
//     "defaultState": "Idle",                            // default: the first state
//     "states": [
//       {"name": "Idle",  "clip": "animations/idle.json"},
//       {"name": "Wave",  "clip": "animations/wave.json", "speed": 1.5, "loop": false},
//       {"name": "Empty"}                                  // no clip: holds the pose
//     ],
//     "transitions": [
//       {"to": "Wave", "when": {"anim1": true}},           // no "from" (or "Any"): from every other state
//       {"from": "Wave", "to": "Idle", "exitTime": 1.0},   // after one pass of Wave's clip
//       {"from": "Wave", "to": "Idle", "when": {"anim1": false}}
//     ]
//   }
//
// A state's "loop" overrides its clip's wrap mode: true loops, false plays the
// clip once and holds its last pose; without it the clip's own mode applies
// (a clip marked once holds its last pose too: a state never ends by itself).
// "exitTime" is in passes of the state's clip (1.0 = the end of the first
// pass); with "when" too, both must hold. Transitions are tried in file order,
// at most one per frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/tween/animation_clip.h"

namespace sky {

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // may be empty
  float speed = 1;
  WrapMode wrapMode = WrapMode::ClampForever;
};

struct AnimatorCondition {
  int parameter = 0;  // index into parameters
  bool value = true;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1;  // < 0: none
};

class AnimatorController final : public Asset {
 public:
  std::string file;
  std::vector<std::pair<std::string, bool>> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(const std::string& name) const;      // -1 when none
  int FindParameter(const std::string& name) const;  // -1 when none

  // Builds a controller; faults go to `errors` (each naming the file and the
  // place) and leave out what they concern. Null when there is no state at all.
  static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& doc, const std::string& file,
                                                   std::vector<std::string>& errors);
};

}  // namespace sky
