// The game's chase camera: the package's VehicleCamera plus the cinematic
// switch that the track's camera volumes throw it into. The chase-camera
// object of a level uses "StuntVehicleCamera" in place of the plain rig;
// anything that asks for a VehicleCamera still finds it.
#pragma once

#include <vector>

#include "platform/core/routine.h"
#include "platform/vehicle/vehicle_camera.h"

class StuntVehicleCamera : public sky::VehicleCamera {
  SKY_COMPONENT(StuntVehicleCamera, sky::VehicleCamera)
 public:
  // The switch reads its view and slow motion from the trigger handler's
  // flags. `on` true: a short slow-motion view that switches itself back
  // after `time` seconds of scaled time. `on` false (the finish): every
  // pending switch-back is cancelled, so none can undo the finish's slow
  // motion, and the view flags are cleared; mode and time scale stay.
  void CinematicMode_Status(bool on, float time);
  // Waits `time` scaled seconds, then: TPS, time scale 1, cinematic flags
  // cleared, the player car's re-alignment rate back to 3.5.
  sky::Routine CR_SwitchBackAfterCinematicEffect(float time);

 private:
  // Every burst starts its own switch-back; the first to run restores the
  // chase view. Kept so that the finish can stop them all.
  std::vector<sky::RoutineId> switchBacks_;
};
