// Builds the level chosen in the menu when the gameplay scene starts, sets
// the sky, and asks the spawner for the vehicle; owns the next-level move.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace sky {
class Material;
}
class VehicleSpawner;

class MyLevelManager : public sky::Component {
  SKY_COMPONENT(MyLevelManager, sky::Component)
 public:
  std::vector<sky::Ref<sky::Transform>> LevelPos;
  std::vector<std::string> LevelName;  // under "Levels/"
  std::vector<sky::Ref<sky::Transform>> LevelFinishPos;
  std::vector<sky::Ref<sky::Transform>> GtStunt_LevelPos;
  std::vector<std::string> GtStunt_LevelName;  // under "Levels/"
  std::vector<sky::Ref<sky::Transform>> GtStunt_LevelFinishPos;
  std::vector<std::string> mega_LevelName;  // under "MegaRamps/"
  sky::Ref<sky::GameObject> startPoint;
  std::vector<std::string> LevelFinishName;  // under "Others/", career and stunt
  std::vector<std::shared_ptr<sky::Material>> skyBox;  // by environment index
  std::vector<sky::Ref<sky::GameObject>> environments;  // the world below, by environment index
  sky::Ref<VehicleSpawner> vehicleSpawner;
  std::shared_ptr<sky::Template> CurrentLevel;  // set at start
  std::shared_ptr<sky::Template> FinishPoint;   // set at start

  // Next-level moves in this run: the spawner picks a random vehicle at 2,
  // the showroom gives one away at 5. Never stored.
  static inline int updatedLevelIndex = 0;
  static inline int LevelIndexCheck = 0;

  void Start() override;
  void nexLevel();
  void LoadScene();
  void ChangeEnviornmnet();

 private:
  sky::Routine UnloadUnusedAssetAndSpawnVehicle();
};
