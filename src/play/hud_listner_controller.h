// The driving HUD: its buttons set the five driving inputs that the player's
// VehicleController copies once per frame (the HUD is the controller's input
// source), and it runs the nitro gauge, the nitro camera widening, the
// optional level timer and lives, the checkpoint and coin effects and retry.
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_input.h"

namespace sky {
class Button;
class Image;
class Text;
class VehicleCamera;
}  // namespace sky

class HUDListnerController : public sky::Component, public sky::VehicleInputSource {
  SKY_COMPONENT(HUDListnerController, sky::Component)
 public:
  // The HUD of the current gameplay scene, set when it is created.
  static inline sky::Ref<HUDListnerController> instance;
  // The five inputs, shared with the vehicle controller for the whole run.
  static inline float gasInput = 0;        // 0 or 1
  static inline float brakeInput = 0;      // 0 or 1
  static inline float handbrakeInput = 0;  // 0 or 10 (10 while held)
  static inline float steerInput = 0;      // -1, 0, 1 (left negative)
  static inline float nosInput = 0;        // 0 or 1
  static inline float nosValue = 0;        // 0..100, written by the controller

  sky::Ref<sky::Button> skipStartCinematicBtn;
  sky::Ref<sky::GameObject> cinematicEffect;  // shown while the player has no control
  sky::Ref<sky::GameObject> checkPointImage;
  sky::Ref<sky::GameObject> checkPointCamEffect;
  sky::Ref<sky::GameObject> coinsCamEffect;  // particle system + audio source
  sky::Ref<sky::VehicleCamera> vehicle_Camera;
  sky::Ref<sky::Text> timeTxt;
  sky::Ref<sky::Text> livesTxt;
  sky::Ref<sky::Text> totalLivesTxt;
  sky::Ref<sky::Image> nosImg;  // filled image
  bool gasPressed = false;
  bool nosPressed = false;
  int time = 0;  // seconds left on the timer
  sky::Ref<sky::GameObject> tutorialPanel;

  ~HUDListnerController() override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // sky::VehicleInputSource
  sky::DriverInputs ReadDriverInputs() const override;
  void WriteNitro(float amount) override;

  // Buttons (press and release are separate events).
  void OnPress_Gas();
  void OnRelease_Gas();
  void OnPress_Brake();
  void OnRelease_Brake();
  void OnPress_LeftSteer();
  void OnPress_RightSteer();
  void OnRelease_Steer1();
  void OnRelease_Steer2();
  void OnPress_Handbrake();
  void OnRelease_Handbrake();
  void OnPress_NOS();
  void OnRelease_NOS();
  void OnPress_Pause();
  void OnPress_Retry();
  void OnPress_SkipStartAnimation();

  // For other components and scene events.
  void SetStatus_SkipAnimationButton(bool val);
  bool skipShowing() const;  // the intro's Skip button is up
  void Set_CarControls(bool val);
  void ShowTutorial();
  void StartTimer_Status(bool val);
  void SetTime(int val);
  float Get_Time();
  void SetLives(int val);
  void SetTotalLives(int val);
  void CheckPointEffect();
  void HideCheckPointEffect();
  void CoinsEffect();
  void HideCoinsEffect();
  void WaitForRespawn();
  // One keyboard poll; the desktop controls call it every frame.
  void KeyboardControls();

 private:
  sky::Routine CR_TimeHandling();
  sky::RoutineId timer_;
};
