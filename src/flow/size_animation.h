// A scale animation for UI elements: a heartbeat pulsing between two sizes
// (Play and next-level buttons) or a pop-up growing from nothing once
// (panels). Steps are per rendered frame, whatever the time scale, so a
// paused game's panels still pop up.
#pragma once

#include "platform/core/component.h"

class SizeAnimation : public sky::Component {
  SKY_COMPONENT(SizeAnimation, sky::Component)
 public:
  enum class state { HEARBEAT = 0, POPUP = 1 };

  float startDelay = 0;  // seconds from activation to the first step
  float minSize = 1;
  float maxSize = 1.5f;
  float speed = 0.005f;  // scale change per frame on every axis
  state animationState = state::HEARBEAT;
  bool mStart = false;
  bool isMaxSize = false;

  void OnEnable() override;
  void Update() override;
  void PopUp();
  void GoLow();
  void GoHigh();

 private:
  void Initialize();
  void AddScale(float d);
};
