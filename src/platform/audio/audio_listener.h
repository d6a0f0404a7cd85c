// The ears of the scene: the sound service places the device's listener at
// the pose of the active, enabled AudioListener (the most recently enabled
// one when several are on, as when the chase camera's listener takes over
// from the countdown's).
//
// The master volume lives here too. It is one shared engine value, 0..1, with
// no owner: the last writer wins. It is plain state, so it can be read and
// set with no sound device and before the sound service exists; the service
// applies it to the device every frame.
#pragma once

#include "platform/core/component.h"

namespace sky {

class AudioListener : public Component {
  SKY_COMPONENT(AudioListener, Component)
 public:
  static float volume();
  static void SetVolume(float v);  // clamped to 0..1

  // The listener the service follows, or null.
  static AudioListener* current();

  void OnEnable() override;
  void OnDisable() override;
  ~AudioListener() override;
};

}  // namespace sky
