#include "track/stunt_vehicle_camera.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "track/stunt_vehicle_controller.h"
#include "track/vehicle_trigger_handler.h"

namespace {
// Slow motion of a cinematic view, and the deeper one once the mission's
// closing shot has played.
constexpr float kCinematicTimeScale = 0.3f;
constexpr float kMissionCompleteTimeScale = 0.25f;
// Re-alignment rates of the player car: brisk while the camera looks from
// the side, so the landing reads well; the road value otherwise.
constexpr float kCinematicRotationSpeed = 10.0f;
constexpr float kRoadRotationSpeed = 3.5f;
}  // namespace

// The switch takes two arguments and is only called from code (the trigger
// handler), so it is not published for calls by name.
SKY_REGISTER(StuntVehicleCamera) {}

void StuntVehicleCamera::CinematicMode_Status(bool on, float time) {
  VehicleTriggerHandler* handler = VehicleTriggerHandler::instance.get();
  if (!on) {
    // The finish turns the view off: a switch-back still pending from an
    // earlier burst would put time back to 1 in the middle of the finish's
    // slow motion, so it goes. Mode and time scale are the finish's business.
    for (sky::RoutineId id : switchBacks_) StopCoroutine(id);
    switchBacks_.clear();
    if (handler) {
      handler->cenamaticLeft = false;
      handler->cenamticTop = false;
    }
    return;
  }
  switchBacks_.push_back(StartCoroutine(CR_SwitchBackAfterCinematicEffect(time)));
  lastCameraMode = cameraMode;
  if (handler && handler->cenamaticLeft) {
    if (auto* car = StuntVehicleController::instance.get()) car->carRotationSpeed = kCinematicRotationSpeed;
    SetCameraMode(CameraMode::CINEMATIC);
  } else if (handler && handler->cenamticTop) {
    SetCameraMode(CameraMode::TOP);
  }
  bool deeper = handler && handler->missionComplete;
  sky::Time::SetTimeScale(deeper ? kMissionCompleteTimeScale : kCinematicTimeScale);
}

sky::Routine StuntVehicleCamera::CR_SwitchBackAfterCinematicEffect(float time) {
  co_await sky::wait::Seconds(time);
  SetCameraMode(CameraMode::TPS);
  sky::Time::SetTimeScale(1);
  if (auto* handler = VehicleTriggerHandler::instance.get()) {
    handler->cenamaticLeft = false;
    handler->cenamticTop = false;
  }
  if (auto* car = StuntVehicleController::instance.get()) car->carRotationSpeed = kRoadRotationSpeed;
}
