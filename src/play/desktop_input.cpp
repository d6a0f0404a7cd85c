#include "play/desktop_input.h"

#include "platform/input/input.h"
#include "platform/core/time.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "play/panel_behaviours_handler.h"

SKY_REGISTER(DesktopInput) {
  t.Field("triggerThreshold", &DesktopInput::triggerThreshold);
  t.Field("steerDeadZone", &DesktopInput::steerDeadZone);
}

void DesktopInput::FixedUpdate() {
  if (polledFrame_ != sky::Time::frameCount()) {
    Poll();
    return;
  }
  // Nitro that runs dry lets go at the step it does, not at the next frame.
  HUDListnerController* hud = HUDListnerController::instance.get();
  if (hud && hud->nosPressed && HUDListnerController::nosValue <= 5) hud->OnRelease_NOS();
}

void DesktopInput::Update() {
  if (polledFrame_ != sky::Time::frameCount()) Poll();
}

void DesktopInput::Poll() {
  using sky::GamepadAxis;
  using sky::GamepadButton;
  using sky::Input;
  polledFrame_ = sky::Time::frameCount();
  HUDListnerController* hud = HUDListnerController::instance.get();
  if (!hud) return;  // no HUD yet: nothing to drive

  hud->KeyboardControls();

  // The pad's analogue controls become the HUD's press and release edges,
  // so a pad driver gets exactly what a touch driver gets.
  bool gas = Input::GetGamepadAxis(GamepadAxis::RightTrigger) > triggerThreshold;
  if (gas != gas_) gas ? hud->OnPress_Gas() : hud->OnRelease_Gas();
  gas_ = gas;

  bool brake = Input::GetGamepadAxis(GamepadAxis::LeftTrigger) > triggerThreshold;
  if (brake != brake_) brake ? hud->OnPress_Brake() : hud->OnRelease_Brake();
  brake_ = brake;

  float x = Input::GetGamepadAxis(GamepadAxis::LeftX);
  int steer = x < -steerDeadZone ? -1 : x > steerDeadZone ? 1 : 0;
  if (steer != steer_) {
    if (steer_ == -1) hud->OnRelease_Steer1();
    if (steer_ == 1) hud->OnRelease_Steer2();
    if (steer == -1) hud->OnPress_LeftSteer();
    if (steer == 1) hud->OnPress_RightSteer();
  }
  steer_ = steer;

  if (Input::GetGamepadButtonDown(GamepadButton::South)) hud->OnPress_NOS();
  else if (Input::GetGamepadButtonUp(GamepadButton::South)) hud->OnRelease_NOS();
  if (Input::GetGamepadButtonDown(GamepadButton::West)) hud->OnPress_Handbrake();
  else if (Input::GetGamepadButtonUp(GamepadButton::West)) hud->OnRelease_Handbrake();

  // Back key and Start pause, but only from the driving view (the HUD is
  // showing) and not again while time already stands still on a panel.
  bool pause = Input::GetKeyDown(sky::KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::Start);
  if (pause && hud->gameObject()->activeInHierarchy() && sky::Time::timeScale() > 0) {
    hud->OnPress_Pause();
    return;
  }
  // The same key again on the pause panel resumes, as its resume button does.
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* panel = gam ? gam->pausePannal.get() : nullptr;
  if (pause && panel && panel->activeInHierarchy() && gam->panelMode == 1) {
    if (auto* handler = panel->GetComponent<PanelBehavioursHandler>()) handler->OnPress_Resume();
    else gam->resume();
  }
}
