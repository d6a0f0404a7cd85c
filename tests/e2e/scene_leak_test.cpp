// Many loads in one run, as a player makes them: the menu and its showroom,
// a level, Restart (twice in a row, the way an impatient finger does), a win
// and Next, Home, browsing the showroom. After each load the run holds one
// driven vehicle, one car on the stand, and as many root objects as the first
// time it reached that screen: nothing outlives its scene, and no load spawns
// a vehicle twice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/in_process_game.h"
#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/game_action_manager.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ui/button.h"
#include "state/database_strings.h"

namespace fs = std::filesystem;
using sky::GameObject;

namespace {

class SceneLeaks : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("skyramp-leaks-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err)) << err;
    sky::PrefsStore::SetInt(DatabaseStrings::PreProfile, 1);
    // The automated player sits through the interstitials a restart shows,
    // and drives the levels.
    AutoDriver::engaged = true;
    if (sky::ads::AdService* ads = sky::ads::AdService::current()) ads->SetAutomatedViewer(true);
  }
  void TearDown() override {
    game_.Stop();
    fs::remove_all(data_);
  }

  static GameMainMenuManager* Menu() { return GameMainMenuManager::instance.get(); }
  static CarSelectionScene* Showroom() { return CarSelectionScene::Insatnce(); }
  static GameActionManager* Level() { return GameActionManager::instance.get(); }
  // A level with its vehicle, past the countdown (the HUD is up).
  static bool InLevel() {
    return Level() && Level()->gameObject()->activeInHierarchy() && Level()->selectedVehicle && !Menu() &&
           e2e::InProcessGame::Active(GameObject::Find("HUD"));
  }
  static bool InMenu() {
    return Menu() && Showroom() && Showroom()->IsCarAvailable() && !(Menu()->Loading && Menu()->Loading->activeInHierarchy());
  }

  void Tap(const std::string& root, const std::string& path) {
    GameObject* g = e2e::InProcessGame::At(root, path);
    ASSERT_TRUE(e2e::InProcessGame::Active(g)) << root << "/" << path;
    sky::Vec2 c = g->GetComponent<sky::RectTransform>()->screenRect().center();
    sky::Input::SimulatePointerDown(0, c);
    sky::Input::SimulatePointerUp(0, c);
    game_.RunFor(0.4f);
  }

  static std::string RootNames() {
    std::string all;
    auto add = [&](sky::Scene* s) {
      for (GameObject* g : s->GetRootGameObjects()) all += g->name + (g->activeSelf() ? " " : "(off) ");
      all += "| ";
    };
    for (int i = 0; i < sky::SceneManager::sceneCount(); ++i) add(sky::SceneManager::GetSceneAt(i));
    return all;
  }
  // After a load: one vehicle (driven or on the stand), no root object of a
  // scene left from before the load, and no root twice in a scene. Objects
  // kept across loads on purpose (ads, tweens) live in their own scene.
  void Check(const std::string& step, bool afterLoad = true) {
    game_.RunFor(0.5f);
    int vehicles = 0;
    sky::ForEachGameObject([&](GameObject* g) {
      if (g->GetComponent<sky::VehicleController>()) ++vehicles;
    });
    EXPECT_EQ(vehicles, 1) << step << ": " << RootNames();
    std::set<uint64_t> now;
    for (int i = 0; i < sky::SceneManager::sceneCount(); ++i) {
      sky::Scene* scene = sky::SceneManager::GetSceneAt(i);
      if (scene == sky::SceneManager::DontDestroyOnLoadScene()) continue;
      std::multiset<std::string> names;
      for (GameObject* g : scene->GetRootGameObjects()) {
        now.insert(g->id().Packed());
        names.insert(g->name);
        if (afterLoad && last_.count(g->id().Packed()))
          ADD_FAILURE() << step << ": '" << g->name << "' outlived its scene: " << RootNames();
      }
      for (const std::string& n : names)
        if (names.count(n) > 1) ADD_FAILURE() << step << ": two roots named '" << n << "': " << RootNames();
    }
    last_ = now;
    ++loads_;
  }

  void ToLevelOne() {
    Tap("MenuCanvas", "MainMenu/Play");
    Tap("MenuCanvas", "EnvironmentSelection/Env0");
    Tap("MenuCanvas", "ModeSelection/Mode0");
    Tap("MenuCanvas", "LevelSelection/Scroller/Content/Level01");
    ASSERT_TRUE(game_.RunUntil(InLevel, 60));
  }
  // A button's own handlers, as its tap would call them.
  static void Press(const std::string& root, const std::string& path) {
    GameObject* g = e2e::InProcessGame::At(root, path);
    ASSERT_NE(g, nullptr) << path;
    g->GetComponent<sky::Button>()->onClick.Invoke();
  }
  // Waits for the level object of the scene before to go and a new one to come.
  void WaitForReload(GameActionManager* before) {
    ASSERT_TRUE(game_.RunUntil([&] { return InLevel() && Level() != before; }, 60));
  }

  fs::path data_;
  e2e::InProcessGame game_;
  std::set<uint64_t> last_;  // the scenes' root objects at the last check
  int loads_ = 0;
};

TEST_F(SceneLeaks, ManyLoadsLeaveOneVehicleAndNoObjectBehind) {
  ASSERT_TRUE(game_.engine()->LoadSceneNow("mainmenu_scene1", sky::LoadSceneMode::Single));
  ASSERT_TRUE(game_.RunUntil(InMenu, 12));
  Check("first menu");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ToLevelOne();
    Check("level from the menu");

    // Restart from the pause panel, pressed twice before the load.
    GameActionManager* before = Level();
    Press("HUD", "Pause");
    game_.RunFor(0.2f);
    Press("Panels", "PausePanel/Restart");
    Press("Panels", "PausePanel/Restart");
    WaitForReload(before);
    Check("restart");

    // Won by the automated driver, then Next.
    ASSERT_TRUE(game_.RunUntil([] { return Level() && Level()->stuntWinPanel && Level()->stuntWinPanel->activeInHierarchy(); },
                               200));
    before = Level();
    Press("Panels", "WinPanel/Next");
    WaitForReload(before);
    Check("next level");

    // Home from the pause panel, then browse the showroom.
    Press("HUD", "Pause");
    game_.RunFor(0.2f);
    Press("Panels", "PausePanel/Home");
    ASSERT_TRUE(game_.RunUntil(InMenu, 20));
    Check("home");
    // There and back, to the car owned (its Play button starts the next round).
    for (const char* b : {"NextCar", "NextCar", "PrevCar", "PrevCar"}) {
      Tap("MenuCanvas", std::string("MainMenu/") + b);
      ASSERT_TRUE(game_.RunUntil(InMenu, 5));
    }
    Check("showroom browsed", /*afterLoad=*/false);
  }
  EXPECT_GE(loads_, 10);  // the run did get through its loads
}

}  // namespace
