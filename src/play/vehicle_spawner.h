// Loads the chosen vehicle by asset reference, puts it at the spawn point and
// starts the countdown.
#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

class CountDownAtStart;

class VehicleSpawner : public sky::Component {
  SKY_COMPONENT(VehicleSpawner, sky::Component)
 public:
  std::vector<sky::AssetReference> vehiclesRefrences;  // by vehicle index
  sky::Ref<sky::Transform> vehicleSpawnPosition;
  sky::Ref<CountDownAtStart> countDownAtStart;
  sky::AssetHandle<sky::Template> asyncOperationHandle;
  sky::Ref<sky::GameObject> vehicle;

  void SpawnVehicle();

 private:
  sky::Routine AssetSpwner(sky::AssetReference assetReference);
  // No vehicle at all: the fail panel with only its Home button.
  void ShowCannotStart();
};
