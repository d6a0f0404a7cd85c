// Keyboard and gamepad for desktop players, mapped onto the HUD's own button
// operations so that every way of driving goes through the same code. The
// keys and pad controls are the player's bindings (platform/input/controls.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"

class DesktopInput : public sky::Component {
  SKY_COMPONENT(DesktopInput, sky::Component)
 public:
  float triggerThreshold = 0.5f;  // 0..1: a trigger beyond this counts as pressed
  float steerDeadZone = 0.35f;    // 0..1: stick x within this counts as centred
  // The on-screen pedals and steering buttons: hidden once a key or the pad
  // drives (on a desktop they only cover the view), back at the first touch.
  std::vector<sky::Ref<sky::GameObject>> touchControls;
  bool touchControlsShown() const { return touchShown_; }

  // The keys and pad are read once per frame, in the frame's first physics
  // step, so that a press reaches the wheels in that very step; a frame with
  // no step (paused, or drawn between steps) reads them in Update.
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Poll();
  uint64_t polledFrame_ = ~0ull;
  bool gas_ = false, brake_ = false, handbrake_ = false, nitro_ = false;
  bool introGas_ = false;  // the gas as last seen, HUD up or not
  int steer_ = 0;  // -1, 0, 1
  bool focused_ = true;
  bool touchShown_ = true;
  void ShowTouchControls(bool show);
};
