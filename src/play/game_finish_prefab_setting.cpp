#include "play/game_finish_prefab_setting.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/store/prefs_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "state/database_strings.h"

SKY_REGISTER(GameFinishPrefabSetting) {
  t.Field("cars", &GameFinishPrefabSetting::cars);
  t.Field("carNum", &GameFinishPrefabSetting::carNum);
}

void GameFinishPrefabSetting::OnEnable() {
  carNum = sky::PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0);
  if (auto* vsm = sky::VehicleSceneManager::instance.get())
    if (auto* car = vsm->activePlayerVehicle.get()) car->gameObject()->SetActive(false);
  // A stored index with no display model shows none rather than reading past
  // the list; the finish still plays out.
  if (carNum < 0 || carNum >= static_cast<int>(cars.size()))
    sky::log::Warn("GameFinishPrefabSetting: no display model for vehicle ", carNum, " (", cars.size(), " models)");
  for (size_t i = 0; i < cars.size(); ++i)
    if (cars[i]) cars[i]->SetActive(static_cast<int>(i) == carNum);
}
