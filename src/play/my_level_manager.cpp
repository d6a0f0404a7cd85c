#include "play/my_level_manager.h"
#include "flow/scene_fader.h"

#include <algorithm>

#include "flow/scene_names.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/store/prefs_store.h"
#include "play/game_action_manager.h"
#include "play/vehicle_spawner.h"
#include "state/database_strings.h"
#include "state/global_script.h"

using sky::PrefsStore;

SKY_REGISTER(MyLevelManager) {
  t.Field("LevelPos", &MyLevelManager::LevelPos);
  t.Field("LevelName", &MyLevelManager::LevelName);
  t.Field("LevelFinishPos", &MyLevelManager::LevelFinishPos);
  t.Field("GtStunt_LevelPos", &MyLevelManager::GtStunt_LevelPos);
  t.Field("GtStunt_LevelName", &MyLevelManager::GtStunt_LevelName);
  t.Field("GtStunt_LevelFinishPos", &MyLevelManager::GtStunt_LevelFinishPos);
  t.Field("mega_LevelName", &MyLevelManager::mega_LevelName);
  t.Field("startPoint", &MyLevelManager::startPoint);
  t.Field("LevelFinishName", &MyLevelManager::LevelFinishName);
  t.Field("skyBox", &MyLevelManager::skyBox);
  t.Field("environments", &MyLevelManager::environments);
  t.Field("vehicleSpawner", &MyLevelManager::vehicleSpawner);
  t.Method("nexLevel", &MyLevelManager::nexLevel);
  t.Method("LoadScene", &MyLevelManager::LoadScene);
  t.Method("ChangeEnviornmnet", &MyLevelManager::ChangeEnviornmnet);
}

namespace {

// Stored indices come from older installs and hand-edited lists; one that
// does not fit the list is brought to its nearest entry instead of reading
// past the end. -1 for an empty list.
int ClampIndex(int index, size_t size, const char* list) {
  // The empty case must leave first: std::clamp with an upper bound of -1 below its lower bound of
  // 0 is undefined. With five entries, 7 becomes 4 and -3 becomes 0.
  if (size == 0) return -1;
  int last = static_cast<int>(size) - 1;
  int c = std::clamp(index, 0, last);
  if (c != index) sky::log::Warn("MyLevelManager: index ", index, " is outside ", list, " (", size, " entries); using ", c);
  return c;
}

// A null template places nothing, but a missing or null pose still places the object, unrotated at
// the origin, so a gap in the scene's lists does not cost the level its road or finish.
void Place(const std::shared_ptr<sky::Template>& tmpl, const std::vector<sky::Ref<sky::Transform>>& poses,
           int index, const char* list) {
  if (!tmpl) return;
  int i = ClampIndex(index, poses.size(), list);
  sky::Transform* pose = i >= 0 ? poses[static_cast<size_t>(i)].get() : nullptr;
  if (pose)
    sky::Instantiate(*tmpl, pose->position(), pose->rotation());
  else
    sky::Instantiate(*tmpl, sky::Vec3(0.0f), sky::Quat(1, 0, 0, 0));
}

}  // namespace

void MyLevelManager::Start() {
  if (GameActionManager::instance) GameActionManager::instance->Loading(30);
  DatabaseStrings::levelIndex = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
  int mode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);

  // Any mode other than 0 or 1 keeps the mega ramp names. Null `poses` then marks that case for
  // the start point and for the build below.
  const std::vector<std::string>* names = &mega_LevelName;
  const std::vector<sky::Ref<sky::Transform>>* poses = nullptr;
  const std::vector<sky::Ref<sky::Transform>>* finishPoses = nullptr;
  if (mode == 0) {
    names = &LevelName;
    poses = &LevelPos;
    finishPoses = &LevelFinishPos;
  } else if (mode == 1) {
    names = &GtStunt_LevelName;
    poses = &GtStunt_LevelPos;
    finishPoses = &GtStunt_LevelFinishPos;
  }
  if (startPoint) startPoint->SetActive(poses != nullptr);

  // In memory only: the stored choice stays as the menu wrote it.
  int& levelIndex = DatabaseStrings::levelIndex;
  // The upper bound comes first. With 10 names a stored 12 becomes 9, and a stored -4 becomes 0 on
  // the next line. With no names the index ends below 0, which means that no level is built. The
  // size is cast before the subtraction because 0 - 1 would wrap in size_t.
  if (levelIndex >= static_cast<int>(names->size())) levelIndex = static_cast<int>(names->size()) - 1;
  if (levelIndex < 0 && !names->empty()) levelIndex = 0;

  if (levelIndex >= 0) {
    const std::string& name = (*names)[static_cast<size_t>(levelIndex)];
    if (poses) {
      CurrentLevel = sky::Resources::Load("Levels/" + name);
      Place(CurrentLevel, *poses, levelIndex, mode == 0 ? "LevelPos" : "GtStunt_LevelPos");
      // The finish's name and its pose are clamped separately. With three finish names and ten
      // poses, level index 9 takes name 2 but still stands at pose 9. With no finish names the
      // level gets no finish.
      int f = ClampIndex(levelIndex, LevelFinishName.size(), "LevelFinishName");
      if (f >= 0) {
        FinishPoint = sky::Resources::Load("Others/" + LevelFinishName[static_cast<size_t>(f)]);
        Place(FinishPoint, *finishPoses, levelIndex, mode == 0 ? "LevelFinishPos" : "GtStunt_LevelFinishPos");
      }
    } else {
      // A mega ramp carries its own finish, if it has one.
      CurrentLevel = sky::Resources::Load("MegaRamps/" + name);
      if (CurrentLevel) sky::Instantiate(*CurrentLevel, sky::Vec3(0.0f), sky::Quat(1, 0, 0, 0));
    }
  } else {
    sky::log::Warn("MyLevelManager: no level names for mode ", mode, "; no level is built");
  }

  // The vehicle is requested only after the unload completes; the sky and scenery do not wait for
  // it.
  StartCoroutine(UnloadUnusedAssetAndSpawnVehicle());
  ChangeEnviornmnet();
}

sky::Routine MyLevelManager::UnloadUnusedAssetAndSpawnVehicle() {
  co_await sky::Assets::UnloadUnusedAssets();
  if (GameActionManager::instance) GameActionManager::instance->Loading(80);
  if (vehicleSpawner) vehicleSpawner->SpawnVehicle();
}

void MyLevelManager::ChangeEnviornmnet() {
  // Sky and scenery are each clamped to their own list: a stored 4 with five skies and three
  // environments gives sky 4 over scenery 2. An empty list or a null entry leaves the current
  // skybox in place.
  int env = ClampIndex(PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, 0), skyBox.size(), "skyBox");
  if (env >= 0 && skyBox[static_cast<size_t>(env)]) sky::RenderSettings::skybox = skyBox[static_cast<size_t>(env)];
  // The world below follows the sky: only the chosen environment's scenery is on.
  int world = ClampIndex(PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, 0), environments.size(), "environments");
  for (size_t i = 0; i < environments.size(); ++i)
    if (sky::GameObject* g = environments[i].get()) g->SetActive(static_cast<int>(i) == world);
}

void MyLevelManager::nexLevel() {
  updatedLevelIndex += 1;
  LevelIndexCheck += 1;
  GlobalScript::FadinStatus = false;
  // The press shows at once (the loading bar), and the wait is real time:
  // the win panel stands over the finish's slow motion.
  if (GameActionManager* gam = GameActionManager::instance.get()) {
    gam->Loading(0.7f);
    sky::Ref<MyLevelManager> self(this);
    gam->AfterRealSeconds(0.7f, [self] {
      if (self) self->LoadScene();
    });
  } else {
    Invoke(&MyLevelManager::LoadScene, 0.7f);
  }
}

// GoMainMenu is read when the delay ends, not when nexLevel was called, so a change made in
// between still decides the target. Without a manager the gameplay scene is loaded.
void MyLevelManager::LoadScene() {
  GameActionManager* gam = GameActionManager::instance.get();
  // The next level comes straight after the 0.7 s, as a restart does (see
  // GameActionManager::GamePlayScene); the way back to the menu fades.
  if (gam && gam->GoMainMenu)
    SceneFader::Go(scenes::kMainMenu);
  else
    sky::SceneManager::LoadScene(scenes::kGamePlay);
}
