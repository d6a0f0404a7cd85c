// Animation: the simple clip player. It holds a few named clips and plays one
// at a time on its object; menus use it for pulsing buttons and scenery for
// looping motion.
//
//   {"type": "Animation", "clip": "animations/pulse.json",
//    "clips": ["animations/pulse.json", "animations/pop.json"], "playAutomatically": true}
//
// Clips are known by their name (the clip's "name", or its file name). With
// playAutomatically the default clip starts whenever the component becomes
// enabled and nothing is playing. A disabled component (or an inactive object)
// does not advance: the clip holds where it was and resumes on enable.
// Each clip keeps its own speed across plays (SetSpeed), so a speed set when
// the object is created applies to every later Play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/tween/animation_clip.h"

namespace sky {

class Animation : public Component {
  SKY_COMPONENT(Animation, Component)
 public:
  std::shared_ptr<AnimationClip> clip;                 // the default clip
  std::vector<std::shared_ptr<AnimationClip>> clips;   // every clip it can play
  bool playAutomatically = true;
  AnimationUpdateMode updateMode = AnimationUpdateMode::Normal;

  // Plays the default clip / the named one from its start, stopping the
  // other; a clip that is already playing carries on. False (and an error
  // line) when there is no such clip.
  bool Play();
  bool Play(const std::string& name);
  void Stop();  // stops without rewinding the pose
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  const std::string& playingClip() const;  // "" when none

  // Playback speed of a clip (1 normal, 0 frozen; negative counts as 0).
  void SetSpeed(const std::string& name, float speed);
  float GetSpeed(const std::string& name) const;  // 1 for an unknown clip
  // Seconds of play of a clip (unwrapped: a looping clip's time keeps growing).
  float GetTime(const std::string& name) const;
  void SetTime(const std::string& name, float seconds);

  void AddClip(std::shared_ptr<AnimationClip> clip);
  AnimationClip* GetClip(const std::string& name) const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  struct ClipState {
    std::shared_ptr<AnimationClip> clip;
    ClipPlayback playback;
    float speed = 1;
    double time = 0;
    bool fresh = false;  // no step since Play: an event at the start still fires
  };
  ClipState* Find(const std::string& name);
  const ClipState* Find(const std::string& name) const;
  void Bind(ClipState& s);
  void PublishedPlay(const std::string& name) { Play(name); }
  void PublishedStop() { Stop(); }

  std::vector<std::unique_ptr<ClipState>> states_;
  int playing_ = -1;
  uint64_t playSerial_ = 0;  // moves on every Play/Stop, so events can tell they were overtaken
};

}  // namespace sky
