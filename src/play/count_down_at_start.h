// Holds the new vehicle through 3, 2, 1 (a camera cut and a tick each), then
// hands it to the player: controller on, chase camera, HUD, physics.
#pragma once

#include "platform/core/component.h"

class GameActionManager;

class LookAtVehicleCam;

class CountDownAtStart : public sky::Component {
  SKY_COMPONENT(CountDownAtStart, sky::Component)
 public:
  static inline sky::Ref<CountDownAtStart> instance;

  int countdownFrom = 3;
  int currentCountdownTime = 0;
  float countdownDelay = 3;   // seconds before the first number
  float countdownTimer = 0;   // seconds left until the next number
  float startWaitTime = 13;   // seconds; 0 when the spawner starts it
  sky::Ref<GameActionManager> gamePlay;
  bool startCountdown = false;

  void Awake() override;
  void FixedUpdate() override;
  void StartCountDownForcely();
  // The intro's Skip button: control now, with no more numbers. Nothing
  // once control has been released.
  void SkipCountdown();
  // The car is the player's: the count is over or was skipped.
  bool released() const { return released_; }

 private:
  sky::Routine CountDownStart();
  sky::Routine Countdown(float delay);
  void ReleaseControl();
  // The intro fly-in of the scene, if it has one (found even while inactive).
  static LookAtVehicleCam* IntroCam();
  bool released_ = false;
  double sceneStart_ = 0;  // the physics clock when the scene was loaded
  double releaseAt_ = 0;   // the physics clock at the end of the count
};
