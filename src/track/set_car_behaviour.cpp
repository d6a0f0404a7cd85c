#include "track/set_car_behaviour.h"

#include "platform/core/codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "track/attitude.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"

SKY_REGISTER(SetCarBehaviour) {
  t.Field("isSetting", &SetCarBehaviour::isSetting);
  t.Field("wheelColliders", &SetCarBehaviour::wheelColliders);
  t.Field("levelPanel", &SetCarBehaviour::levelPanel);
  t.Method("CarRotSet", &SetCarBehaviour::CarRotSet);
  t.Method("Set", &SetCarBehaviour::Set);
  t.Method("ResetButton", &SetCarBehaviour::ResetButton);
  t.Method("ChangeCamera", &SetCarBehaviour::ChangeCamera);
  t.Method("RevertCamera", &SetCarBehaviour::RevertCamera);
}

namespace {
constexpr float kFirstStepDelay = 0.5f;  // scaled seconds after an airborne physics step
constexpr float kSlowMo = 0.92f;
constexpr float kSlowMoHold = 2.0f;      // scaled seconds after the last step
constexpr float kTurnRate = 2.5f;        // × physics step length per step
}  // namespace

bool SetCarBehaviour::IsGrounded() {
  // Null entries are skipped, and an empty array gives false, which FixedUpdate treats as
  // airborne.
  for (auto& w : wheelColliders)
    if (w && w->GetGroundHit(wheelHit)) return true;
  return false;
}

void SetCarBehaviour::FixedUpdate() {
  // Landing does not cancel a call already scheduled, so a turning step can still run shortly
  // after touchdown.
  if (!IsGrounded()) Invoke(&SetCarBehaviour::CarRotSet, kFirstStepDelay);
}

void SetCarBehaviour::CarRotSet() {
  // Upright, nose along the world's forward axis: not the car's own heading.
  // A body is turned by its spin so that contacts still push back; only a
  // bare object (a prop with nothing to collide) has its pose set.
  sky::Quat target = sky::math::Identity();
  float step = sky::Time::fixedDeltaTime();
  if (sky::Rigidbody* rb = GetComponent<sky::Rigidbody>())
    track::TurnToward(*rb, sky::math::Slerp(rb->rotation(), target, step * kTurnRate), step);
  else
    transform()->SetRotation(sky::math::Slerp(transform()->rotation(), target, step * kTurnRate));
  sky::Time::SetTimeScale(kSlowMo);
  Invoke(&SetCarBehaviour::Set, kSlowMoHold);
}

void SetCarBehaviour::Set() { sky::Time::SetTimeScale(1); }

void SetCarBehaviour::OnTriggerEnter(sky::Collider* other) {
  if (!other || !other->gameObject() || !other->gameObject()->CompareTag("Complete")) return;
  isSetting = true;
  if (levelPanel) levelPanel->SetActive(true);
}

void SetCarBehaviour::ResetButton() {
  if (sky::Scene* s = sky::SceneManager::GetActiveScene()) sky::SceneManager::LoadScene(s->name());
}

void SetCarBehaviour::ChangeCamera() {
  auto* m = sky::VehicleSceneManager::instance.get();
  if (!m || !m->activePlayerCamera) return;
  m->activePlayerCamera->ChangeCamera();
  // Written after the call, which is the same in both methods; only this value differs, -1 in
  // RevertCamera.
  m->activePlayerCamera->cameraSwitchCount = 1;
}

void SetCarBehaviour::RevertCamera() {
  auto* m = sky::VehicleSceneManager::instance.get();
  if (!m || !m->activePlayerCamera) return;
  m->activePlayerCamera->ChangeCamera();
  m->activePlayerCamera->cameraSwitchCount = -1;
}
