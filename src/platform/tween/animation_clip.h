// Keyframe animation clips: JSON files under content/animations/, loaded with
// Assets::Load<AnimationClip>("animations/pulse.json") or named in a
// component's clip field.
//
//   {
//     "name": "pulse",                 // optional; the file name without .json
//     "length": 1.0,                   // seconds; default: the last key or event
//     "wrapMode": "loop",              // once | loop | pingPong | clampForever
//     "curves": [
//       {"property": "localScale",     // Transform: localPosition, localEulerAngles, localScale
//        "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [1.2, 1.2, 1.2]},
//                 {"time": 1, "value": [1, 1, 1]}]},
//       {"path": "Label", "component": "Text", "property": "color",   // any numeric field
//        "keys": [{"time": 0, "value": [1, 1, 1, 0], "tangent": "linear"},
//                 {"time": 1, "value": [1, 1, 1, 1], "tangent": "linear"}]}
//     ],
//     "events": [{"time": 1.0, "method": "Hide"}, {"time": 0.5, "method": "PlaySound", "arg": 2}]
//   }
//
// "path" is relative to the animated object ("" or absent: the object itself;
// "A/B" below it). "component" defaults to "Transform"; "Text.color" may also
// be written as the property. Euler angles are animated as plain numbers, so
// keys 0 and 360 make a full turn. Events call a published method by name on
// the first component of the animated object that publishes it, with the
// optional bool, number or string "arg".
//
// Checked when the file is read: the component type, the field and its number
// of values, key values, and that some component type publishes each event
// method with a matching argument. Checked when a player binds the clip to
// its object: the path, the component on that object and the event receiver.
// Each fault is one message naming the file and the curve or event; that curve
// or event is left out and the rest plays.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/reflection.h"
#include "platform/tween/animation_curve.h"

namespace sky {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

// Which clock drives a player: scaled time, or real time (UI that animates
// while the game is paused).
enum class AnimationUpdateMode { Normal, UnscaledTime };

enum class ClipProperty { LocalPosition, LocalEulerAngles, LocalScale, Field };

struct ClipCurve {
  std::string path;                  // below the animated object; "" for itself
  std::string component = "Transform";
  std::string property;
  ClipProperty kind = ClipProperty::Field;
  AnimationCurve curve;
};

struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string method;
  Arg arg;
};

class AnimationClip final : public Asset {
 public:
  std::string name;
  std::string file;  // for messages
  float length = 0;  // seconds
  WrapMode wrapMode = WrapMode::Once;
  std::vector<ClipCurve> curves;
  std::vector<AnimationEvent> events;  // by time

  // Builds a clip from JSON; messages about the parts left out go to `errors`.
  // Null (with a message) when the document is not a clip at all.
  static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& doc, const std::string& file,
                                              std::vector<std::string>& errors);

  // Time within the clip for `playTime` seconds of play under `mode`.
  float LocalTime(double playTime, WrapMode mode) const;
};

// One clip bound to one object: the resolved targets of its curves and the
// receivers of its events. Animation and Animator keep one per clip.
class ClipPlayback {
 public:
  // Resolves the targets below `root`; faults are logged once, here.
  void Bind(std::shared_ptr<AnimationClip> clip, GameObject* root);
  const AnimationClip* clip() const { return clip_.get(); }

  // Applies the pose at `localTime` seconds into the clip.
  void Sample(float localTime) const;

  // Calls the events met while play time went from t0 to t1, once per pass of
  // the clip, in time order, even when one frame steps over several. With
  // `includeStart`, an event exactly at t0 counts too (the first step after
  // Play, so an event at time 0 fires). Stops early when `keepGoing` turns
  // false (an event stopped or switched the animation).
  void FireEvents(double t0, double t1, bool includeStart, WrapMode mode,
                  const std::function<bool()>& keepGoing) const;

 private:
  struct Target {
    const ClipCurve* curve;
    Ref<Transform> transform;  // Transform properties
    Ref<Component> component;  // reflected fields
    const FieldInfo* field = nullptr;
  };
  struct Receiver {
    const AnimationEvent* event;
    Ref<Component> component;
    const MethodInfo* method = nullptr;
  };
  std::shared_ptr<AnimationClip> clip_;
  std::vector<Target> targets_;
  std::vector<Receiver> receivers_;
};

}  // namespace sky
