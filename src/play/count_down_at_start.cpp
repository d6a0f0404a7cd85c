#include "play/count_down_at_start.h"

#include <string>

#include "audio/my_sounds_manager.h"
#include "cameras/camera_anim_handler.h"
#include "cameras/look_at_vehicle_cam.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"

SKY_REGISTER(CountDownAtStart) {
  t.Field("countdownFrom", &CountDownAtStart::countdownFrom);
  t.Field("currentCountdownTime", &CountDownAtStart::currentCountdownTime);
  t.Field("countdownDelay", &CountDownAtStart::countdownDelay);
  t.Field("countdownTimer", &CountDownAtStart::countdownTimer);
  t.Field("startWaitTime", &CountDownAtStart::startWaitTime);
  t.Field("gamePlay", &CountDownAtStart::gamePlay);
  t.Field("startCountdown", &CountDownAtStart::startCountdown);
  t.Method("StartCountDownForcely", &CountDownAtStart::StartCountDownForcely);
}

namespace {

sky::VehicleController* ControllerOf(GameActionManager* gam) {
  if (!gam || !gam->selectedVehicle) return nullptr;
  return gam->selectedVehicle->GetComponent<sky::VehicleController>();
}

void Play(const std::shared_ptr<sky::AudioClip>& clip) {
  if (MySoundsManager::instance) MySoundsManager::instance->PlaySound(clip);
}

}  // namespace

namespace {
HUDListnerController* HudOf(GameActionManager* gam) {
  if (gam && gam->Ui_Canves)
    if (auto* hud = gam->Ui_Canves->GetComponent<HUDListnerController>()) return hud;
  return HUDListnerController::instance.get();
}
}  // namespace

void CountDownAtStart::Awake() { instance = this; }

LookAtVehicleCam* CountDownAtStart::IntroCam() {
  return sky::GameObject::FindObjectOfType<LookAtVehicleCam>(true);
}

void CountDownAtStart::StartCountDownForcely() {
  startWaitTime = 0;
  StartCoroutine(CountDownStart());
}

void CountDownAtStart::SkipCountdown() {
  if (released_) return;
  StopAllCoroutines();
  ReleaseControl();
}

sky::Routine CountDownAtStart::CountDownStart() {
  // The car must not move before "go", whatever the HUD already holds.
  if (auto* vc = ControllerOf(GameActionManager::instance.get())) vc->SetEnabled(false);
  // The intro fly-in opens the shot now that there is a car to look at; the
  // countdown's numbers show over it.
  if (LookAtVehicleCam* intro = IntroCam()) intro->gameObject()->SetActive(true);
  // The wait for "go" is long; a player who has seen it may skip it. The
  // HUD is not up yet (its object wakes at "go"), so it is asked directly.
  if (HUDListnerController* hud = HudOf(GameActionManager::instance.get())) hud->SetStatus_SkipAnimationButton(true);
  co_await sky::wait::Seconds{startWaitTime};
  StartCoroutine(Countdown(countdownDelay));
}

sky::Routine CountDownAtStart::Countdown(float delay) {
  co_await sky::wait::Seconds{delay};
  startCountdown = true;
  currentCountdownTime = countdownFrom + 1;
  // Each number is due a whole interval of game time after the last, on the
  // first frame at or past that moment: a running sum of frame times would
  // land a frame early or late depending on the frame rate.
  double nextAt = sky::Time::time() + countdownTimer;
  while (startCountdown) {
    countdownTimer = static_cast<float>(nextAt - sky::Time::time());
    if (currentCountdownTime <= 0) {
      ReleaseControl();
      co_await sky::wait::Seconds{1};
      co_await sky::wait::NextFrame{};
      co_return;
    }
    if (countdownTimer < 1e-4f) {
      currentCountdownTime -= 1;
      countdownTimer = 3.5f;
      nextAt = sky::Time::time() + countdownTimer;
      if (currentCountdownTime > 0) {
        if (GameActionManager::instance) GameActionManager::instance->SetCountDownText(std::to_string(currentCountdownTime));
        MySoundsManager* snd = MySoundsManager::instance.get();
        CameraAnimHandler* cams = CameraAnimHandler::instance.get();
        if (currentCountdownTime == 3) {
          if (snd) Play(snd->countdownTimer3);
          if (cams) cams->BackCamHndler();
        } else if (currentCountdownTime == 2) {
          if (snd) Play(snd->countdownTimer2);
          if (cams) cams->FrotnCamHndler();
          // The intro ends with the countdown: it flies back into the chase
          // pose now, so that it has handed over (normal time again) before
          // the car is let go at the end of the countdown.
          if (LookAtVehicleCam* intro = IntroCam())
            if (intro->gameObject()->activeInHierarchy()) intro->MoveCameraBack();

        } else if (currentCountdownTime == 1) {
          if (cams) cams->LeftCamHndler();
          if (snd) Play(snd->countdownTimer1);
        }
      }
    }
    co_await sky::wait::NextFrame{};
  }
}

void CountDownAtStart::ReleaseControl() {
  startCountdown = false;
  released_ = true;
  if (HUDListnerController* hud = HudOf(GameActionManager::instance.get())) hud->SetStatus_SkipAnimationButton(false);
  if (MySoundsManager::instance) Play(MySoundsManager::instance->countdownTimerEnd);
  GameActionManager* gam = GameActionManager::instance.get();
  sky::VehicleController* vc = ControllerOf(gam);
  if (vc) vc->SetEnabled(true);
  if (gam && gam->CameraAnimationAtStart) gam->CameraAnimationAtStart->gameObject()->SetActive(false);
  if (CameraAnimHandler* cams = CameraAnimHandler::instance.get()) {
    if (cams->backCam) cams->backCam->SetActive(false);
    if (cams->leftCam) cams->leftCam->SetActive(false);
  }
  if (gam && gam->Vehicle_Camera) {
    gam->Vehicle_Camera->gameObject()->SetActive(true);
    if (auto* l = gam->Vehicle_Camera->GetComponent<sky::AudioListener>()) l->SetEnabled(true);
  }
  // An intro still flying out (its countdown was cut short) goes back now.
  if (LookAtVehicleCam* intro = IntroCam())
    if (intro->gameObject()->activeInHierarchy() &&
        intro->cameraMoveSate == LookAtVehicleCam::CameraMoveSate::MoveCameraUp)
      intro->MoveCameraBack();
  // The chase camera's own listener takes over from the countdown's.
  if (gam && gam->SoundManager)
    if (auto* l = gam->SoundManager->GetComponent<sky::AudioListener>()) l->SetEnabled(false);
  if (sky::VehicleCamera::instance && vc) sky::VehicleCamera::instance->SetTarget(vc);
  if (gam && gam->Ui_Canves) gam->Ui_Canves->SetActive(true);
  if (gam && gam->selectedVehicle)
    if (auto* rb = gam->selectedVehicle->GetComponent<sky::Rigidbody>()) rb->isKinematic = false;
}
