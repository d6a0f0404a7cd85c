#include "play/desktop_input.h"

#include "platform/core/codecs.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/ui/controls_panel.h"
#include "platform/vehicle/vehicle_camera.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "play/panel_behaviours_handler.h"

SKY_REGISTER(DesktopInput) {
  t.Field("triggerThreshold", &DesktopInput::triggerThreshold);
  t.Field("steerDeadZone", &DesktopInput::steerDeadZone);
  t.Field("touchControls", &DesktopInput::touchControls);
}

namespace {
using sky::Controls;
using sky::InputAction;
using sky::InputBinding;

// Held, with the component's own thresholds for analogue sources: a trigger
// past triggerThreshold, a stick past steerDeadZone.
bool HeldWith(InputAction a, float trigger, float stick) {
  using sky::Input;
  if (Controls::Pressed(a)) return true;  // a tap shorter than a frame still counts
  for (const InputBinding& b : Controls::Get(a)) {
    switch (b.kind) {
      case InputBinding::Kind::Key:
        if (Input::GetKey(static_cast<sky::KeyCode>(b.code))) return true;
        break;
      case InputBinding::Kind::Button:
        if (Input::GetGamepadButton(static_cast<sky::GamepadButton>(b.code))) return true;
        break;
      case InputBinding::Kind::Axis: {
        auto axis = static_cast<sky::GamepadAxis>(b.code);
        bool isTrigger = axis == sky::GamepadAxis::LeftTrigger || axis == sky::GamepadAxis::RightTrigger;
        if (Input::GetGamepadAxis(axis) * static_cast<float>(b.direction) > (isTrigger ? trigger : stick)) return true;
        break;
      }
      case InputBinding::Kind::None:
        break;
    }
  }
  return false;
}
}  // namespace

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
  polledFrame_ = sky::Time::frameCount();
  const float t = triggerThreshold, d = steerDeadZone;
  // Through the intro the gas is the Skip button: a player who presses it
  // wants to drive, not to find the button. Still held once the HUD is up,
  // it reaches the HUD as a fresh press below.
  bool gasNow = HeldWith(InputAction::Gas, t, d);
  if (gasNow && !introGas_) {
    GameActionManager* gam = GameActionManager::instance.get();
    HUDListnerController* intro = gam && gam->Ui_Canves ? gam->Ui_Canves->GetComponent<HUDListnerController>() : nullptr;
    if (!intro) intro = HUDListnerController::instance.get();
    if (intro && intro->skipShowing()) intro->OnPress_SkipStartAnimation();
  }
  introGas_ = gasNow;
  HUDListnerController* hud = HUDListnerController::instance.get();
  if (!hud) return;  // no HUD yet: nothing to drive

  bool keysDrive = gasNow || HeldWith(InputAction::Brake, t, d) || HeldWith(InputAction::SteerLeft, t, d) ||
                   HeldWith(InputAction::SteerRight, t, d) || HeldWith(InputAction::Handbrake, t, d) ||
                   HeldWith(InputAction::Nitro, t, d);
  bool touched = false;
  for (const sky::PointerEvent& ev : sky::Input::pointerEvents()) touched |= ev.type == sky::PointerEvent::Type::Down;
  if (touched) ShowTouchControls(true);
  else if (keysDrive) ShowTouchControls(false);

  // An empty tank ends the boost even while the key is held (checked before
  // this frame's presses, as the HUD's own keyboard poll does).
  if (hud->nosPressed && HUDListnerController::nosValue <= 5) hud->OnRelease_NOS();

  // Every source becomes the HUD's press and release edges, so a key or pad
  // driver gets exactly what a touch driver gets.
  auto edge = [](bool now, bool& last, auto press, auto release) {
    if (now != last) now ? press() : release();
    last = now;
  };
  edge(gasNow, gas_, [&] { hud->OnPress_Gas(); }, [&] { hud->OnRelease_Gas(); });
  edge(HeldWith(InputAction::Brake, t, d), brake_, [&] { hud->OnPress_Brake(); }, [&] { hud->OnRelease_Brake(); });
  edge(HeldWith(InputAction::Handbrake, t, d), handbrake_, [&] { hud->OnPress_Handbrake(); },
       [&] { hud->OnRelease_Handbrake(); });
  edge(HeldWith(InputAction::Nitro, t, d), nitro_, [&] { hud->OnPress_NOS(); }, [&] { hud->OnRelease_NOS(); });

  // Both sides held: the side held first keeps the wheel, as with the HUD's
  // own buttons, until it is let go.
  bool left = HeldWith(InputAction::SteerLeft, t, d), right = HeldWith(InputAction::SteerRight, t, d);
  int steer = left && right ? steer_ : left ? -1 : right ? 1 : 0;
  if (steer != steer_) {
    if (steer_ == -1) hud->OnRelease_Steer1();
    if (steer_ == 1) hud->OnRelease_Steer2();
    if (steer == -1) hud->OnPress_LeftSteer();
    if (steer == 1) hud->OnPress_RightSteer();
  }
  steer_ = steer;

  // Pause and the camera only from the driving view (the HUD is showing),
  // and pause not again while time already stands still on a panel.
  bool driving = hud->gameObject()->activeInHierarchy();
  // A player who switches to another window comes back to a paused level,
  // not to a car that drove on without them.
  bool focused = sky::Application::isFocused();
  bool focusLost = focused_ && !focused;
  focused_ = focused;
  if ((Controls::Pressed(InputAction::Pause) || focusLost) && driving && sky::Time::timeScale() > 0) {
    hud->OnPress_Pause();
  } else if (Controls::Pressed(InputAction::Pause)) {
    // The same key again on the pause panel resumes, as its resume button
    // does; not while a page is open over it (the page has the key: Escape
    // cancels a rebinding there, Back closes it).
    GameActionManager* gam = GameActionManager::instance.get();
    sky::GameObject* panel = gam ? gam->pausePannal.get() : nullptr;
    bool pageOnTop = sky::GameObject::FindObjectOfType<sky::ControlsPanel>() != nullptr;
    if (panel && panel->activeInHierarchy() && gam->panelMode == 1 && !pageOnTop) {
      if (auto* handler = panel->GetComponent<PanelBehavioursHandler>()) handler->OnPress_Resume();
      else gam->resume();
    }
  }
  if (Controls::Pressed(InputAction::Camera) && driving)
    if (sky::VehicleCamera* cam = sky::VehicleCamera::instance.get()) cam->ChangeCamera();
}

void DesktopInput::ShowTouchControls(bool show) {
  if (show == touchShown_) return;
  touchShown_ = show;
  for (auto& g : touchControls)
    if (sky::GameObject* o = g.get()) o->SetActive(show);
}

void DesktopInput::OnDisable() {
  // A held key must not stay pressed across a scene or a panel.
  gas_ = brake_ = handbrake_ = nitro_ = introGas_ = false;
  steer_ = 0;
}
