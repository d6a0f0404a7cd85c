// Watching a replay in the window: the keys that pause it, step it one
// physics step at a time, play it from a quarter of its speed to four times
// it, and switch between the chase, cinematic and top views and a free orbit
// about the car (drag with the mouse, or the arrow keys, to turn it; the
// wheel comes closer or goes further).
//
//   Space pause / play    . one step (paused)    1..5  0.25x 0.5x 1x 2x 4x
//   C     next view
//
// The speed works on the frame's time, not the game's time scale (which the
// level's slow motion owns), so a replay watched at any speed is the same run.
#pragma once

#include "platform/core/component.h"

class ReplayViewer : public sky::Component {
  SKY_COMPONENT(ReplayViewer, sky::Component)
 public:
  static inline sky::Ref<ReplayViewer> instance;
  static constexpr float kSpeeds[5] = {0.25f, 0.5f, 1, 2, 4};

  float speed = 1;
  bool paused = false;
  int view = 0;  // 0 chase, 1 cinematic, 2 top, 3 free orbit
  float orbitYaw = 0, orbitPitch = 20, orbitDistance = 9;  // degrees, degrees, metres

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  // The app's frame time through the viewer's pause, step and speed.
  static float FrameTime(float realSeconds);

 private:
  bool stepOnce_ = false;
};
