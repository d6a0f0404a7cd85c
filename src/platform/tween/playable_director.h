// A timeline player for cut-scenes: a list of shots, each an object (a
// camera, an effect, an animated prop) that is active from its start time
// until the next shot's start (the last one until `duration`). Time runs on
// the scaled clock from Play (or the first frame, with playOnAwake), so a
// cut-scene is the same at every frame rate and pauses with the game.
//
//   {"type": "PlayableDirector", "duration": 4,
//    "shots": ["./ShotA", "./ShotB"], "shotTimes": [0, 2]}
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace sky {

class PlayableDirector : public Component {
  SKY_COMPONENT(PlayableDirector, Component)
 public:
  bool playOnAwake = true;
  float duration = 0;              // seconds; the timeline stops here
  std::vector<Ref<GameObject>> shots;
  std::vector<float> shotTimes;    // seconds from the start, one per shot, rising

  void Awake() override;
  void Update() override;

  void Play();
  // Stops and switches every shot off.
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }
  // The shot showing at `t` (-1 for none).
  int ShotAt(float t) const;

 private:
  void Show(int shot);
  bool playing_ = false;
  float time_ = 0;
  int current_ = -2;  // -2: nothing applied yet
};

}  // namespace sky
