/*
 * Gives a car full nitro and a timed boost when it enters the volume. Enter and exit feed one part
 * counter, so the same car is served again after its counted parts have left. A coroutine started
 * on entry ends the boost by setting the input back to 1.
 */
#include "track/nos_trigger.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "track/track_touch.h"

SKY_REGISTER(NosTrigger) {
  t.Field("controllerV3", &NosTrigger::controllerV3);
  t.Field("uiController", &NosTrigger::uiController);
  t.Field("gamePlayManager", &NosTrigger::gamePlayManager);
  t.Method("SetPressingFalse", &NosTrigger::SetPressingFalse);
}

namespace {
constexpr float kFull = 100;
constexpr float kBurstInput = 2.5f;
constexpr float kBurstSeconds = 2.5f;  // scaled
}  // namespace

void NosTrigger::Awake() {
  if (!gamePlayManager) gamePlayManager = GameActionManager::instance.get();
  if (!uiController) uiController = HUDListnerController::instance.get();
}

// A count left from before the switch-off would make the next first part look like a later one,
// and the refill would be skipped.
void NosTrigger::OnDisable() { parts_.Clear(); }

void NosTrigger::OnTriggerExit(sky::Collider* other) { parts_.Exit(other); }

void NosTrigger::OnTriggerEnter(sky::Collider* other) {
  sky::VehicleController* v = track::ControllerAbove(other);
  if (!v) return;
  // One refill per pass of a car, not one per part of it.
  if (!parts_.Enter(other)) return;
  controllerV3 = v;
  if (track::IsPlayerController(v)) {
    if (!uiController) uiController = HUDListnerController::instance.get();
    if (uiController) uiController->OnPress_NOS();
    if (!gamePlayManager) gamePlayManager = GameActionManager::instance.get();
    if (gamePlayManager) gamePlayManager->nosCount += 1;
    auto* m = sky::VehicleSceneManager::instance.get();
    // The refill goes to the scene's active vehicle, the burst below to the car that touched.
    if (m && m->activePlayerVehicle) m->activePlayerVehicle->NoS = kFull;
    else v->NoS = kFull;
  } else {
    v->NoS = kFull;
  }
  v->boostInput = kBurstInput;
  StartCoroutine(ResetValue(v));
}

// The handle is taken by value to last through the wait, then tested in case the car is gone.
sky::Routine NosTrigger::ResetValue(sky::Ref<sky::VehicleController> controller) {
  co_await sky::wait::Seconds{kBurstSeconds};
  if (controller) controller->boostInput = 1;
}

void NosTrigger::SetPressingFalse() {
  if (uiController) uiController->OnRelease_NOS();
}
