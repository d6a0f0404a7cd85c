#include "play/count_down_at_start.h"

#include <algorithm>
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

void CountDownAtStart::Awake() {
  instance = this;
  sceneStart_ = sky::Time::fixedTime();
}

void CountDownAtStart::FixedUpdate() {
  // "Go" comes in a physics step: the car and the level's moving pieces then
  // meet at the same step whatever the frame rate.
  if (startCountdown && !released_ && sky::Time::fixedTime() + 1e-5 >= releaseAt_) ReleaseControl();
}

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
  // The count keeps the physics clock and starts from the scene's own start,
  // not from the frame this routine got to run: the level's moving pieces,
  // props and hazards have counted their steps from there, and the frames a
  // load takes (a few, of whatever length the frame rate gives them) must
  // not move "go" against them. A load slower than the delay starts the
  // count late, as it must.
  double firstAt = std::max(sceneStart_ + static_cast<double>(startWaitTime) + delay, sky::Time::fixedTime());
  co_await sky::wait::Until{[firstAt] { return sky::Time::fixedTime() + 1e-5 >= firstAt; }};
  startCountdown = true;
  currentCountdownTime = countdownFrom + 1;
  // Each number is due a whole interval after the last, and is shown on the
  // first frame whose steps reach it; the count reaching 0 releases control
  // in the step it falls on (FixedUpdate).
  double nextAt = firstAt + countdownTimer;
  releaseAt_ = nextAt + 3.5 * std::max(countdownFrom, 0);
  while (startCountdown) {
    countdownTimer = static_cast<float>(nextAt - sky::Time::fixedTime());
    if (currentCountdownTime <= 0) {
      // The step at the end of the count hands over; this frame may come
      // before it when the frames are shorter than the steps.
      if (!released_) {
        co_await sky::wait::NextFrame{};
        continue;
      }
      co_return;
    }
    if (countdownTimer < 1e-4f) {
      currentCountdownTime -= 1;
      countdownTimer = 3.5f;
      nextAt += countdownTimer;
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
