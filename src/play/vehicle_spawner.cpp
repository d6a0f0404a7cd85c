#include "play/vehicle_spawner.h"

#include <algorithm>

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/prefs_store.h"
#include "play/count_down_at_start.h"
#include "play/game_action_manager.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"

using sky::PrefsStore;

SKY_REGISTER(VehicleSpawner) {
  t.Field("vehiclesRefrences", &VehicleSpawner::vehiclesRefrences);
  t.Field("vehicleSpawnPosition", &VehicleSpawner::vehicleSpawnPosition);
  t.Field("countDownAtStart", &VehicleSpawner::countDownAtStart);
  t.Field("vehicle", &VehicleSpawner::vehicle);
  t.Method("SpawnVehicle", &VehicleSpawner::SpawnVehicle);
}

void VehicleSpawner::SpawnVehicle() {
  if (vehiclesRefrences.empty()) {
    sky::log::Error("VehicleSpawner: no vehicle references; no vehicle is spawned");
    return;
  }
  int count = static_cast<int>(vehiclesRefrences.size());
  int index;
  if (MyLevelManager::updatedLevelIndex == 2) {
    // Every second next-level move mixes things up: any vehicle, owned or not.
    index = sky::Random::Range(0, count);
    PrefsStore::SetInt(DatabaseStrings::SelectedCar, index);
    MyLevelManager::updatedLevelIndex = 0;
  } else {
    index = PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0);
    // A stored index from an install with a longer vehicle list (or a damaged
    // store) would address past the list: drive the nearest vehicle instead,
    // and leave the stored choice for the menu to sort out.
    int clamped = std::clamp(index, 0, count - 1);
    if (clamped != index)
      sky::log::Warn("VehicleSpawner: stored SelectedCar ", index, " is outside the ", count,
                     " vehicles; spawning vehicle ", clamped);
    index = clamped;
  }
  StartCoroutine(AssetSpwner(vehiclesRefrences[static_cast<size_t>(index)]));
}

sky::Routine VehicleSpawner::AssetSpwner(sky::AssetReference assetReference) {
  if (asyncOperationHandle.IsValid()) asyncOperationHandle.Release();
  asyncOperationHandle = assetReference.LoadAssetAsync<sky::Template>();
  co_await asyncOperationHandle.operation();
  std::shared_ptr<sky::Template> tmpl = asyncOperationHandle.Result();
  if (!tmpl && !vehiclesRefrences.empty() && assetReference.path() != vehiclesRefrences.front().path()) {
    // A broken vehicle file must not strand the player on the loading
    // screen: the first vehicle is always owned, so drive that one.
    sky::log::Error("VehicleSpawner: vehicle '", assetReference.path(), "' did not load; spawning vehicle 0 instead");
    asyncOperationHandle.Release();
    asyncOperationHandle = vehiclesRefrences.front().LoadAssetAsync<sky::Template>();
    co_await asyncOperationHandle.operation();
    tmpl = asyncOperationHandle.Result();
  }
  if (!tmpl) {
    sky::log::Error("VehicleSpawner: no vehicle could be loaded; the level cannot start");
    ShowCannotStart();
    co_return;
  }

  sky::GameObject* car = sky::Instantiate(*tmpl);
  vehicle = car;
  car->SetActive(true);
  if (sky::Transform* at = vehicleSpawnPosition.get())
    car->transform()->SetPositionAndRotation(at->position(), at->rotation());
  car->SetActive(true);

  GameActionManager* gam = GameActionManager::instance.get();
  if (gam) {
    gam->Loading(0);
    gam->selectedVehicle = car;
  }
  if (countDownAtStart) countDownAtStart->StartCountDownForcely();
}

void VehicleSpawner::ShowCannotStart() {
  GameActionManager* gam = GameActionManager::instance.get();
  if (!gam) return;
  gam->Loading(0);
  sky::GameObject* panel = gam->failPanal.get();
  if (!panel) return;
  // With no car there is nothing to revive or retry: only the way home.
  sky::Transform* t = panel->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    sky::GameObject* child = t->GetChild(i)->gameObject();
    if (child->name == "WatchVideo" || child->name == "Restart") child->SetActive(false);
  }
  panel->SetActive(true);
}
