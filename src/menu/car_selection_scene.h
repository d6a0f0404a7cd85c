// The showroom ("AllCars", loaded additively under the menu): the vehicle
// list with prices and figures, the vehicle on its stand, the change effect,
// and the free vehicle after five next-level moves.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "state/records.h"

class NotifyOnDestroy;
namespace sky {
class AudioSource;
}

struct CarRefrence {
  sky::AssetReference carRefrence;
  CarSpeccificationValues carSpeccificationValues;
  int carPrice = 0;
};

class CarSelectionScene : public sky::Component {
  SKY_COMPONENT(CarSelectionScene, sky::Component)
 public:
  static inline sky::Ref<CarSelectionScene> _instance;
  static CarSelectionScene* Insatnce() { return _instance.get(); }

  std::vector<CarRefrence> carsAssets;
  sky::Ref<sky::Transform> carInitposition;
  std::shared_ptr<sky::Template> carSelecctionParticals;
  sky::Ref<sky::Transform> carParticalsPosition;
  sky::Ref<sky::AudioSource> carChangeSound;
  sky::Ref<sky::GameObject> Particels;
  // The stand the car is shown on turns slowly, the car with it, so every
  // car is seen from every side. Scene data; 0 keeps it still.
  sky::Ref<sky::Transform> turntable;
  float turntableSpeed = 0;  // degrees per second

  int totalCars = 0;
  int carNum = 0;
  sky::Ref<sky::GameObject> _car;
  bool isCarGenrated = false;
  sky::AssetHandle<sky::Template> _asyncOperationHandle;
  std::map<std::string, sky::AssetHandle<sky::Template>> _asyncOperationHandles;
  std::map<std::string, std::vector<sky::Ref<sky::GameObject>>> _spawnedVehicels;
  bool getlevel = false;
  sky::Ref<sky::GameObject> _carSelectionParticels;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;

  void GenrateCar(int index);
  void ChangeCar(int index);
  bool IsCarAvailable() const { return isCarGenrated; }
  CarSpeccificationValues GetCarinfoValues(int index) const;
  // The bars of a vehicle from the figures in its file (top speed, grip,
  // steering lock, brakes, down force, mass), so that what the showroom shows
  // is what the car does. False with a message naming the file, the object
  // and the field when a figure is missing; `out` is then left alone.
  static bool SpecFromVehicle(const std::string& path, CarSpeccificationValues& out, std::string& error);
  // What full bars stand for: figures no car of the game reaches.
  static constexpr float kFullSpeedKmh = 400;  // top speed
  static constexpr float kFullBrakeMs2 = 20;   // m/s² of braking on all four wheels
  int GetCarPrice(int index) const;
  void CheckForNextCarToUnlock5Levels();
  void GenerateParticles();
  void SpawnParticle(const std::shared_ptr<sky::Template>& partical, sky::Vec3 position);
  void Remove(const sky::AssetReference& assetReference, NotifyOnDestroy* obj);
  void DestroyForcefully();
  // Objects of this showroom's vehicles alive now (a browse must leave none behind).
  size_t spawnedCount() const;

 private:
  sky::Routine GenrateCarUsingAssetRefrence(sky::AssetReference carAsset);
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(carsAssets.size()); }
  void DestroyCar();
  int loadSerial_ = 0;
};
