/*
 * Turns button events, and the keys polled in KeyboardControls, into five static input values,
 * which the vehicle controller fetches through ReadDriverInputs. The controller's nitro amount
 * comes back through WriteNitro, and Update turns it into the gauge's fill. Awake has to run
 * first, because it publishes `instance` and registers this object as the controller's input
 * source; both teardown paths take that registration back. Pause and skip are handed on to other
 * components, while retry, the level clock and the effects run here on delayed calls and a
 * coroutine. Scene references are tested before use, so a HUD with parts left unassigned still
 * works.
 */
#include "play/hud_listner_controller.h"

#include "play/count_down_at_start.h"

#include <cstdio>

#include "audio/my_sounds_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/game_action_manager.h"
#include "state/global_script.h"

using HUD = HUDListnerController;

SKY_REGISTER(HUDListnerController) {
  t.Field("skipStartCinematicBtn", &HUD::skipStartCinematicBtn);
  t.Field("cinematicEffect", &HUD::cinematicEffect);
  t.Field("checkPointImage", &HUD::checkPointImage);
  t.Field("checkPointCamEffect", &HUD::checkPointCamEffect);
  t.Field("coinsCamEffect", &HUD::coinsCamEffect);
  t.Field("vehicle_Camera", &HUD::vehicle_Camera);
  t.Field("timeTxt", &HUD::timeTxt);
  t.Field("livesTxt", &HUD::livesTxt);
  t.Field("totalLivesTxt", &HUD::totalLivesTxt);
  t.Field("nosImg", &HUD::nosImg);
  t.Field("gasPressed", &HUD::gasPressed);
  t.Field("nosPressed", &HUD::nosPressed);
  t.Field("time", &HUD::time);
  t.Field("tutorialPanel", &HUD::tutorialPanel);

  t.Method("OnPress_Gas", &HUD::OnPress_Gas);
  t.Method("OnRelease_Gas", &HUD::OnRelease_Gas);
  t.Method("OnPress_Brake", &HUD::OnPress_Brake);
  t.Method("OnRelease_Brake", &HUD::OnRelease_Brake);
  t.Method("OnPress_LeftSteer", &HUD::OnPress_LeftSteer);
  t.Method("OnPress_RightSteer", &HUD::OnPress_RightSteer);
  t.Method("OnRelease_Steer1", &HUD::OnRelease_Steer1);
  t.Method("OnRelease_Steer2", &HUD::OnRelease_Steer2);
  t.Method("OnPress_Handbrake", &HUD::OnPress_Handbrake);
  t.Method("OnRelease_Handbrake", &HUD::OnRelease_Handbrake);
  t.Method("OnPress_NOS", &HUD::OnPress_NOS);
  t.Method("OnRelease_NOS", &HUD::OnRelease_NOS);
  t.Method("OnPress_Pause", &HUD::OnPress_Pause);
  t.Method("OnPress_Retry", &HUD::OnPress_Retry);
  t.Method("OnPress_SkipStartAnimation", &HUD::OnPress_SkipStartAnimation);
  t.Method("SetStatus_SkipAnimationButton", &HUD::SetStatus_SkipAnimationButton);
  t.Method("Set_CarControls", &HUD::Set_CarControls);
  t.Method("ShowTutorial", &HUD::ShowTutorial);
  t.Method("StartTimer_Status", &HUD::StartTimer_Status);
  t.Method("SetTime", &HUD::SetTime);
  t.Method("SetLives", &HUD::SetLives);
  t.Method("SetTotalLives", &HUD::SetTotalLives);
  t.Method("CheckPointEffect", &HUD::CheckPointEffect);
  t.Method("HideCheckPointEffect", &HUD::HideCheckPointEffect);
  t.Method("CoinsEffect", &HUD::CoinsEffect);
  t.Method("HideCoinsEffect", &HUD::HideCoinsEffect);
  t.Method("WaitForRespawn", &HUD::WaitForRespawn);
  t.Method("KeyboardControls", &HUD::KeyboardControls);
}

namespace {

// Minutes are not folded into hours: 125 gives "02:05" and 3661 gives "61:01".
std::string MinutesSeconds(int seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
  return buf;
}

void ButtonClick() {
  if (MySoundsManager* s = MySoundsManager::instance.get()) s->PlaySound(s->buttonPress);
}

void AccelSound(bool pressed) {
  if (MySoundsManager* s = MySoundsManager::instance.get()) s->HudAccelHandingStatus(pressed);
}

// The rigid body of the car the chase camera follows, if it follows one yet.
sky::Rigidbody* ChasedBody(const sky::Ref<sky::VehicleCamera>& cam) {
  // Each link may be missing, for example before the camera has been given a car, so callers must
  // expect null.
  sky::VehicleCamera* c = cam.get();
  sky::VehicleController* car = c ? c->playerCar.get() : nullptr;
  return car ? car->rigidbody() : nullptr;
}

}  // namespace

// The identity test matters when a newer HUD has already registered itself: the old one going away
// must not disconnect it. OnDestroy makes the same test, so whichever runs second finds nothing
// left to undo.
HUD::~HUDListnerController() {
  if (sky::VehicleController::inputSource() == this) sky::VehicleController::SetInputSource(nullptr);
}

void HUD::Awake() {
  instance = this;
  sky::VehicleController::SetInputSource(this);
  if (cinematicEffect) cinematicEffect->SetActive(false);
}

// The inputs are static and outlive this object, so a pedal held while the HUD goes away would
// stay pressed for the next reader. nosValue is left alone because it belongs to the controller.
void HUD::OnDisable() {
  gasInput = brakeInput = handbrakeInput = steerInput = nosInput = 0;
}

void HUD::OnDestroy() {
  if (sky::VehicleController::inputSource() == this) sky::VehicleController::SetInputSource(nullptr);
}

sky::DriverInputs HUD::ReadDriverInputs() const {
  sky::DriverInputs in;
  in.gas = gasInput;
  in.brake = brakeInput;
  in.handbrake = handbrakeInput;
  in.steer = steerInput;
  in.nos = nosInput;
  return in;
}

void HUD::WriteNitro(float amount) { nosValue = amount; }

void HUD::Update() {
  // The tank runs 0..100 and the fill 0..1, so 45 shows as 0.45.
  if (nosImg) nosImg->SetFillAmount(nosValue / 100.0f);
  if (sky::VehicleCamera* cam = vehicle_Camera.get()) {
    // Seven units per second whatever the frame rate: a 0.02 s frame moves the camera 0.14.
    float step = 7.0f * sky::Time::deltaTime();
    // The limit is tested before the step, so the distance can pass 10 by up to one step (9.95
    // becomes 10.09) and then holds. The way back likewise may end slightly below the rest
    // distance.
    if (nosInput == 1 && cam->followDistance <= 10)
      cam->followDistance += step;
    else if (nosInput == 0 && cam->followDistance > cam->restFollowDistance)
      cam->followDistance -= step;
  }
}

// gasPressed records the button itself, apart from gasInput, so that the nitro handlers can tell a
// held pedal from gas they switched on themselves.
void HUD::OnPress_Gas() {
  gasPressed = true;
  gasInput = 1;
  AccelSound(true);
}

void HUD::OnRelease_Gas() {
  gasPressed = false;
  gasInput = 0;
  AccelSound(false);
}

void HUD::OnPress_Brake() {
  brakeInput = 1;
  // Braking also raises the body's drag, which slows the car beyond what the brake input does; the
  // release must put back the normal 0.05.
  if (sky::Rigidbody* rb = ChasedBody(vehicle_Camera)) rb->drag = 2;
}

void HUD::OnRelease_Brake() {
  brakeInput = 0;
  if (sky::Rigidbody* rb = ChasedBody(vehicle_Camera)) rb->drag = 0.05f;
}

// Steering keeps no record of which sides are down: the latest press sets the side, and either
// release returns it to 0.
void HUD::OnPress_LeftSteer() { steerInput = -1; }
void HUD::OnPress_RightSteer() { steerInput = 1; }
void HUD::OnRelease_Steer1() { steerInput = 0; }
void HUD::OnRelease_Steer2() { steerInput = 0; }
void HUD::OnPress_Handbrake() { handbrakeInput = 10; }
void HUD::OnRelease_Handbrake() { handbrakeInput = 0; }

// Nitro alone drives the car: gas follows it unless the gas button is held.
void HUD::OnPress_NOS() {
  nosInput = 1;
  if (!gasPressed) gasInput = 1;
  nosPressed = true;
}

// Also called by KeyboardControls when the tank runs low, so it can run with the key still down;
// the later key release just sets the same values again.
void HUD::OnRelease_NOS() {
  nosInput = 0;
  // Takes back only the gas that nitro lent. With the gas button held, gasInput stays 1 and the
  // car keeps driving.
  if (!gasPressed) gasInput = 0;
  nosPressed = false;
}

void HUD::OnPress_Pause() {
  ButtonClick();
  if (GameActionManager::instance) GameActionManager::instance->Pause();
}

void HUD::OnPress_Retry() {
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* car = gam ? gam->selectedVehicle.get() : nullptr;
  if (!car) return;
  // A short burst of drag kills the momentum the car carries into the respawn.
  if (auto* rb = car->GetComponent<sky::Rigidbody>()) rb->drag = 50;
  // Drag 50 would all but pin the car, so its removal is scheduled here, before the checkpoint
  // test: with no checkpoint recorded the car stays where it is but still gets its drag back.
  Invoke(&HUD::WaitForRespawn, 0.2f);
  if (sky::Transform* at = GlobalScript::LastCheckPointPos.get())
    car->transform()->SetPositionAndRotation(at->position(), at->rotation());
}

// The car is looked up again because it may have gone during the delay.
void HUD::WaitForRespawn() {
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* car = gam ? gam->selectedVehicle.get() : nullptr;
  if (!car) return;
  if (auto* rb = car->GetComponent<sky::Rigidbody>()) rb->drag = 0.05f;
}

void HUD::OnPress_SkipStartAnimation() {
  ButtonClick();
  if (skipStartCinematicBtn) skipStartCinematicBtn->gameObject()->SetActive(false);
  // Skip hands over control and nothing more: holding the gas for the
  // player here left it held with no key down (only a release lets go), so
  // the car drove off, and won, by itself.
  if (CountDownAtStart* count = CountDownAtStart::instance.get()) count->SkipCountdown();
}

// Tests the whole hierarchy, so a hidden parent counts as not showing.
bool HUD::skipShowing() const {
  return skipStartCinematicBtn && skipStartCinematicBtn->gameObject()->activeInHierarchy();
}

void HUD::SetStatus_SkipAnimationButton(bool val) {
  if (skipStartCinematicBtn) skipStartCinematicBtn->gameObject()->SetActive(val);
}

// The flag is inverted: the cinematic overlay is up while control is off. The inputs themselves
// are not blocked here.
void HUD::Set_CarControls(bool val) {
  if (cinematicEffect) cinematicEffect->SetActive(!val);
}

void HUD::ShowTutorial() {
  if (tutorialPanel) tutorialPanel->SetActive(true);
}

void HUD::StartTimer_Status(bool val) {
  if (val) {
    // One clock: a second start replaces the first instead of ticking the
    // time away twice as fast.
    if (timer_) StopCoroutine(timer_);
    timer_ = StartCoroutine(CR_TimeHandling());
  } else if (timer_) {
    // `time` keeps its value, so a later start carries on from where the clock stopped.
    StopCoroutine(timer_);
    timer_ = {};
  }
}

sky::Routine HUD::CR_TimeHandling() {
  for (;;) {
    // The first second is taken off one second after the start, and the time scale is looked at
    // only when a wait ends; a tick landing in slow motion is dropped whole.
    co_await sky::wait::Seconds{1};
    // Pause and slow motion do not eat into the player's time.
    if (sky::Time::timeScale() == 1.0f) {
      time -= 1;
      if (timeTxt) timeTxt->text = MinutesSeconds(time);
      // Reaching zero only ends the clock; no failure is raised from here.
      if (time <= 0) co_return;
    }
  }
}

// Does not start the clock; one already running counts on from the new value.
void HUD::SetTime(int val) {
  time = val;
  if (timeTxt) timeTxt->text = MinutesSeconds(val);
}

float HUD::Get_Time() { return static_cast<float>(time); }

void HUD::SetLives(int val) {
  if (livesTxt) livesTxt->text = std::to_string(val);
}

void HUD::SetTotalLives(int val) {
  if (totalLivesTxt) totalLivesTxt->text = std::to_string(val);
}

void HUD::CheckPointEffect() {
  if (checkPointCamEffect) checkPointCamEffect->SetActive(true);
  if (checkPointImage) checkPointImage->SetActive(true);
  Invoke(&HUD::HideCheckPointEffect, 3.0f);
}

void HUD::HideCheckPointEffect() {
  if (checkPointCamEffect) checkPointCamEffect->SetActive(false);
  if (checkPointImage) checkPointImage->SetActive(false);
}

void HUD::CoinsEffect() {
  sky::GameObject* fx = coinsCamEffect.get();
  if (!fx) return;
  if (auto* ps = fx->GetComponent<sky::ParticleSystem>()) {
    // Stopping first restarts the burst from its beginning when coins are picked up in quick
    // succession.
    if (ps->isPlaying()) ps->Stop();
    ps->Play();
  }
  if (auto* src = fx->GetComponent<sky::AudioSource>()) {
    if (src->isPlaying()) src->Stop();
    src->Play();
  }
}

void HUD::HideCoinsEffect() {
  if (coinsCamEffect) coinsCamEffect->SetActive(false);
}

// Reacts to key edges, not held keys, so a skipped frame could miss a press or a release. Going
// through the button handlers keeps touch and keyboard behaviour the same.
void HUD::KeyboardControls() {
  using sky::Input;
  using sky::KeyCode;
  if (Input::GetKeyDown(KeyCode::W)) OnPress_Gas();
  else if (Input::GetKeyUp(KeyCode::W)) OnRelease_Gas();

  if (Input::GetKeyDown(KeyCode::S)) OnPress_Brake();
  else if (Input::GetKeyUp(KeyCode::S)) OnRelease_Brake();

  // Presses are tested before releases, so a quick change of side works: if A goes up in the frame
  // D goes down, steer becomes 1 and the release of A does not reset it.
  if (Input::GetKeyDown(KeyCode::A)) OnPress_LeftSteer();
  else if (Input::GetKeyDown(KeyCode::D)) OnPress_RightSteer();
  else if (Input::GetKeyUp(KeyCode::A)) OnRelease_Steer1();
  else if (Input::GetKeyUp(KeyCode::D)) OnRelease_Steer2();

  if (Input::GetKeyDown(KeyCode::Space)) OnPress_Handbrake();
  else if (Input::GetKeyUp(KeyCode::Space)) OnRelease_Handbrake();

  // Once the check below has ended a boost at 5 or less, holding the key does not restart it as
  // the tank refills; that takes a new press.
  if (Input::GetKeyDown(KeyCode::LeftShift)) OnPress_NOS();
  else if (Input::GetKeyUp(KeyCode::LeftShift)) OnRelease_NOS();

  // An empty tank ends the boost even while the key is held.
  if (nosPressed && nosValue <= 5) OnRelease_NOS();
}
