// The gameplay scene from its start to control release: loading bar, level
// build by mode, sky, vehicle spawn and the start countdown.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "audio/settings.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/count_down_at_start.h"
#include "play/game_action_manager.h"
#include "play/play_fixture.h"
#include "play/vehicle_spawner.h"

using sky::PrefsStore;

namespace {

class LevelFlowTest : public PlayTest {
 protected:
  // Runs frames until the spawner has a vehicle (or a few seconds pass).
  sky::GameObject* RunUntilSpawned() {
    for (int i = 0; i < 120; ++i) {
      Step();
      if (GameActionManager::instance && GameActionManager::instance->selectedVehicle)
        return GameActionManager::instance->selectedVehicle.get();
    }
    return nullptr;
  }
  sky::GameObject* BuiltLevel() {
    for (const char* n : {"Career0", "Career1", "Stunt0", "Mega0", "Mega1"})
      if (auto* g = Find(n)) return g;
    return nullptr;
  }
};

TEST_F(LevelFlowTest, LoadingBarReads30Then80AndHidesOnlyOnceTheVehicleExists) {
  LoadGamePlay();
  auto* bar = Find("Bar")->GetComponent<sky::Slider>();
  std::vector<float> values;
  std::vector<bool> vehicleThen;
  bar->onValueChanged.AddListener([&](float v) {
    values.push_back(v);
    vehicleThen.push_back(GameActionManager::instance->selectedVehicle.get() != nullptr ||
                          sky::GameObject::FindWithTag("Player") != nullptr);
  });
  ASSERT_NE(RunUntilSpawned(), nullptr);
  ASSERT_EQ(values, (std::vector<float>{0.3f, 0.8f, 0.0f}));
  EXPECT_FALSE(vehicleThen[0]);
  EXPECT_FALSE(vehicleThen[1]);
  EXPECT_TRUE(vehicleThen[2]);
  EXPECT_FALSE(Find("Loading"));  // Find sees active objects only
}

TEST_F(LevelFlowTest, SceneStartSetsTheEngineUpForPlay) {
  PrefsStore::SetFloat(DatabaseStrings::SoundVolume, 0.3f);
  sky::Time::SetTimeScale(0);
  sky::Application::SetTargetFrameRate(60);
  LoadGamePlay();
  Step();
  EXPECT_EQ(sky::Application::targetFrameRate(), 600);
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_EQ(sky::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(sky::Screen::sleepTimeout(), sky::Screen::NeverSleep);
  EXPECT_TRUE(Find("VehicleCanvas"));
  // The stored sound volume holds from the first frame. The pause panel's
  // settings leave the master volume alone (initOnEnable is off there, so
  // that opening the panel keeps the pause silent); they show the stored values.
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0.3f);
  GameActionManager::instance->pausePannal->SetActive(true);
  EXPECT_FLOAT_EQ(GameActionManager::instance->pausePannal->GetComponent<Settings>()->s_value, 0.3f);
}

struct BuildCase {
  int mode;
  int level;
  const char* built;
  const char* finish;  // nullptr: none
  sky::Vec3 at;
  bool startPoint;
};

TEST_F(LevelFlowTest, BuildsTheStoredModesLevelAndFinishAtTheirPlacements) {
  const BuildCase cases[] = {
      {0, 0, "Career0", "Finish0", {0, 0, 100}, true},
      {0, 1, "Career1", "Finish1", {0, 0, 200}, true},
      {0, 9, "Career1", "Finish1", {0, 0, 200}, true},  // beyond the list: the last level
      {1, 0, "Stunt0", "Finish0", {50, 0, 0}, true},    // stunt shares the finish names
      {2, 1, "Mega1", nullptr, {0, 0, 0}, false},
      {5, 0, "Mega0", nullptr, {0, 0, 0}, false},       // any other mode is mega ramp
      {0, -3, "Career0", "Finish0", {0, 0, 100}, true}, // a negative index: the first
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, c.mode);
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, c.level);
    LoadGamePlay();
    Step();
    sky::GameObject* level = BuiltLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, c.built);
    EXPECT_NEAR(glm::distance(level->transform()->position(), c.at), 0.0f, 1e-4f);
    bool anyFinish = Find("Finish0") || Find("Finish1");
    if (c.finish) {
      EXPECT_TRUE(Find(c.finish));
    } else {
      EXPECT_FALSE(anyFinish);
    }
    EXPECT_EQ(Find("StartPoint") != nullptr, c.startPoint);
    // The clamp is in memory only: the menu's stored choice stays.
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0), c.level);
  }
}

TEST_F(LevelFlowTest, SecondCareerLevelTakesTheRotationOfItsPlacement) {
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 1);
  LoadGamePlay();
  Step();
  EXPECT_NEAR(Find("Career1")->transform()->eulerAngles().y, 180.0f, 1e-3f);
  EXPECT_NEAR(Find("Finish1")->transform()->position().z, 250.0f, 1e-4f);
}

TEST_F(LevelFlowTest, ShorterPlacementAndFinishListsAreClampedNotOverrun) {
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 1);
  LoadGamePlay();
  auto* lm = Find("LevelManager")->GetComponent<MyLevelManager>();
  lm->LevelPos.resize(1);
  lm->LevelFinishPos.clear();
  lm->LevelFinishName.resize(1);
  Step();
  ASSERT_TRUE(Find("Career1"));
  EXPECT_NEAR(Find("Career1")->transform()->position().z, 100.0f, 1e-4f);  // the last placement there is
  ASSERT_TRUE(Find("Finish0"));
  EXPECT_NEAR(glm::length(Find("Finish0")->transform()->position()), 0.0f, 1e-4f);  // no placement: origin
}

TEST_F(LevelFlowTest, SkyFollowsTheStoredEnvironmentAndAnIndexOutsideTheListIsClamped) {
  sky::RenderSettings::Reset();
  const struct {
    int env;
    float top_r;
  } cases[] = {{0, 0.0f}, {1, 1.0f}, {7, 1.0f}, {-2, 0.0f}};
  for (auto c : cases) {
    SCOPED_TRACE(c.env);
    PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, c.env);
    LoadGamePlay();
    Step();
    auto* lm = Find("LevelManager")->GetComponent<MyLevelManager>();
    ASSERT_TRUE(sky::RenderSettings::skybox);
    EXPECT_EQ(sky::RenderSettings::skybox, lm->skyBox[c.top_r > 0.5f ? 1 : 0]);
  }
  sky::RenderSettings::Reset();
}

TEST_F(LevelFlowTest, SpawnerPlacesTheStoredVehicleAndClampsAnIndexBeyondItsList) {
  const struct {
    int stored;
    const char* spawned;
  } cases[] = {{0, "CarA"}, {2, "CarC"}, {3, "CarC"}, {99, "CarC"}, {-1, "CarA"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stored);
    PrefsStore::SetInt(DatabaseStrings::SelectedCar, c.stored);
    LoadGamePlay();
    sky::GameObject* car = RunUntilSpawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, c.spawned);
    EXPECT_NEAR(glm::distance(car->transform()->position(), sky::Vec3(5, 1, 20)), 0.0f, 1e-4f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0), c.stored);  // the menu's choice stays
  }
}

TEST_F(LevelFlowTest, EverySecondNextLevelMoveSpawnsARandomVehicleAndStoresIt) {
  PrefsStore::SetInt(DatabaseStrings::SelectedCar, 0);
  std::vector<int> seen;
  for (int round = 0; round < 12; ++round) {
    LoadGamePlay();
    ASSERT_NE(RunUntilSpawned(), nullptr);
    auto* lm = Find("LevelManager")->GetComponent<MyLevelManager>();
    bool randomNow = MyLevelManager::updatedLevelIndex == 0 && round % 2 == 0 && round > 0;
    if (randomNow) seen.push_back(PrefsStore::GetInt(DatabaseStrings::SelectedCar, -1));
    lm->nexLevel();
  }
  // Moves 2, 4, 6, ... reset the counter and store a pick from all three.
  ASSERT_EQ(seen.size(), 5u);
  for (int v : seen) EXPECT_TRUE(v >= 0 && v < 3) << v;
  EXPECT_EQ(MyLevelManager::LevelIndexCheck, 12);
}

TEST_F(LevelFlowTest, RandomPickReachesEveryVehicleTheLastOneToo) {
  std::set<int> seen;
  for (int round = 0; round < 40 && seen.size() < 3; ++round) {
    MyLevelManager::updatedLevelIndex = 2;
    LoadGamePlay();
    ASSERT_NE(RunUntilSpawned(), nullptr);
    seen.insert(PrefsStore::GetInt(DatabaseStrings::SelectedCar, -1));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(LevelFlowTest, RandomPickHappensOnlyWhenTheCounterIsExactlyTwo) {
  const struct {
    int counter;
    bool random;
    int after;
  } cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 0}, {3, false, 3}};
  for (auto c : cases) {
    SCOPED_TRACE(c.counter);
    PrefsStore::DeleteKey(DatabaseStrings::SelectedCar);
    MyLevelManager::updatedLevelIndex = c.counter;
    LoadGamePlay();
    ASSERT_NE(RunUntilSpawned(), nullptr);
    EXPECT_EQ(PrefsStore::HasKey(DatabaseStrings::SelectedCar), c.random);
    EXPECT_EQ(MyLevelManager::updatedLevelIndex, c.after);
  }
}

TEST_F(LevelFlowTest, NextLevelReloadsGamePlayOrReturnsToTheMenuAfterPointSevenSeconds) {
  for (bool goMenu : {false, true}) {
    SCOPED_TRACE(goMenu);
    LoadGamePlay();
    Step();
    GlobalScript::FadinStatus = true;
    GameActionManager::instance->GoMainMenu = goMenu;
    Find("LevelManager")->GetComponent<MyLevelManager>()->nexLevel();
    EXPECT_FALSE(GlobalScript::FadinStatus);
    RunFor(0.6f);
    EXPECT_TRUE(Find("LevelManager"));
    RunFor(0.2f);
    EXPECT_TRUE(SceneIs(goMenu ? "mainmenu_scene1" : "GamePlay"));
    if (!goMenu) {
      EXPECT_TRUE(Find("LevelManager"));
    }
  }
}

// The win panel stands over the finish's slow motion (or a frozen game):
// the press still goes on after 0.7 s of real time. Only the application's
// own pause (a full-screen ad) holds it.
TEST_F(LevelFlowTest, NextLevelWaitsRealTimeWhateverTheTimeScale) {
  for (float scale : {0.0f, 0.3f}) {
    SCOPED_TRACE(scale);
    LoadGamePlay();
    Step();
    GameActionManager::instance->GoMainMenu = false;
    GameActionManager* before = GameActionManager::instance.get();
    Find("LevelManager")->GetComponent<MyLevelManager>()->nexLevel();
    sky::Time::SetTimeScale(scale);
    engine->SetAppPaused(true);
    RunFor(3);
    EXPECT_EQ(GameActionManager::instance.get(), before);
    engine->SetAppPaused(false);
    RunFor(0.6f);
    EXPECT_EQ(GameActionManager::instance.get(), before);
    RunFor(0.2f);
    EXPECT_NE(GameActionManager::instance.get(), before);
    sky::Time::SetTimeScale(1);
  }
}

// ---- countdown ----

class CountdownTest : public LevelFlowTest {
 protected:
  struct Shown {
    std::string text;
    double at;
  };
  // Steps frame by frame, recording each new countdown text with its game time.
  void Record(float seconds, std::vector<Shown>& out, double& releasedAt) {
    auto* text = Find("CountDownText")->GetComponent<sky::Text>();
    int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      Step();
      if (out.empty() || out.back().text != text->text)
        if (!text->text.empty()) out.push_back({text->text, sky::Time::time()});
      if (releasedAt < 0 && Find("HUD")) releasedAt = sky::Time::time();
    }
  }
};

TEST_F(CountdownTest, CountsThreeTwoOneAtThreeAndAHalfSecondsAndReleasesAboutThirteenAndAHalfAfterTheSceneStarts) {
  LoadGamePlay();
  // The count runs from the scene's start (the few frames the spawn takes
  // are part of its first wait).
  double spawnedAt = sky::Time::time();
  sky::GameObject* car = RunUntilSpawned();
  ASSERT_NE(car, nullptr);
  auto* vc = car->GetComponent<sky::VehicleController>();
  EXPECT_FALSE(vc->enabled());  // held from the frame it appears
  EXPECT_TRUE(Find("StartCam"));

  std::vector<Shown> shown;
  double releasedAt = -1;
  Record(15, shown, releasedAt);
  ASSERT_EQ(shown.size(), 3u);  // no text for 0: the last number stays
  EXPECT_EQ(shown[0].text, "3");
  EXPECT_EQ(shown[1].text, "2");
  EXPECT_EQ(shown[2].text, "1");
  const float frame = 1.0f / 60.0f;
  EXPECT_NEAR(shown[0].at - spawnedAt, 3.0, 3 * frame);
  EXPECT_NEAR(shown[1].at - shown[0].at, 3.5, 2 * frame);
  EXPECT_NEAR(shown[2].at - shown[1].at, 3.5, 2 * frame);
  ASSERT_GT(releasedAt, 0);
  EXPECT_NEAR(releasedAt - spawnedAt, 13.5, 4 * frame);

  // Handed over: controller on, chase camera with the car, HUD, physics, listeners.
  EXPECT_TRUE(vc->enabled());
  EXPECT_FALSE(Find("StartCam"));
  EXPECT_FALSE(Find("Back"));
  EXPECT_FALSE(Find("Front"));
  EXPECT_FALSE(Find("Left"));
  ASSERT_TRUE(Find("ChaseCam"));
  EXPECT_EQ(sky::VehicleCamera::instance->playerCar.get(), vc);
  EXPECT_FALSE(Find("CountdownEars")->GetComponent<sky::AudioListener>()->enabled());
  EXPECT_FALSE(car->GetComponent<sky::Rigidbody>()->isKinematic);
}

// Watches, in every physics step, for the step that first has the HUD up.
class HandOverProbe : public sky::Component {
  SKY_COMPONENT(HandOverProbe, sky::Component)
 public:
  double at = -1;
  void FixedUpdate() override {
    if (at < 0 && sky::GameObject::Find("HUD")) at = sky::Time::fixedTime();
  }
};
SKY_REGISTER(HandOverProbe) {}

// The level's moving pieces count their steps from the scene's start, so "go"
// must come at the same step at any frame rate; the frames the load takes
// must not shift it (at 30 fps it came 9 steps later than at 120).
TEST_F(CountdownTest, HandsOverAtTheSamePhysicsStepAtAnyFrameRate) {
  std::vector<double> at;
  for (float fps : {24.0f, 30.0f, 60.0f, 120.0f, 144.0f}) {
    LoadGamePlay();
    double loaded = sky::Time::fixedTime();
    auto* probe = sky::GameObject::Create("Probe")->AddComponent<HandOverProbe>();
    for (int i = 0; i < static_cast<int>(16 * fps) && probe->at < 0; ++i) Step(1, 1.0f / fps);
    ASSERT_GE(probe->at, 0) << fps;
    at.push_back(probe->at - loaded);
  }
  for (double a : at) EXPECT_NEAR(a, at[2], 1e-4);
  EXPECT_NEAR(at[2], 13.5, 0.05);
}

TEST_F(CountdownTest, CutsBetweenTheStartCamerasWithEachNumber) {
  LoadGamePlay();
  ASSERT_NE(RunUntilSpawned(), nullptr);
  auto active = [&] {
    std::string s;
    for (const char* n : {"Back", "Front", "Left"})
      if (Find(n)) s += n;
    return s;
  };
  EXPECT_EQ(active(), "");
  RunFor(3.2f);
  EXPECT_EQ(active(), "Back");
  RunFor(3.5f);
  EXPECT_EQ(active(), "Front");
  RunFor(3.5f);
  EXPECT_EQ(active(), "Left");
}

TEST_F(CountdownTest, FrozenTimeHoldsTheCountdownAndSlowMotionStretchesIt) {
  LoadGamePlay();
  ASSERT_NE(RunUntilSpawned(), nullptr);
  auto* text = Find("CountDownText")->GetComponent<sky::Text>();
  RunFor(3.2f);
  ASSERT_EQ(text->text, "3");
  sky::Time::SetTimeScale(0);
  RunFor(20);
  EXPECT_EQ(text->text, "3");
  EXPECT_FALSE(Find("HUD"));
  sky::Time::SetTimeScale(0.5f);
  RunFor(5);  // 2.5 s of game time: not yet the next number
  EXPECT_EQ(text->text, "3");
  RunFor(2.2f);
  EXPECT_EQ(text->text, "2");
}

TEST_F(CountdownTest, ATimerFromSceneDataDelaysTheFirstNumber) {
  LoadGamePlay();
  Find("Countdown")->GetComponent<CountDownAtStart>()->countdownTimer = 2;
  ASSERT_NE(RunUntilSpawned(), nullptr);
  auto* text = Find("CountDownText")->GetComponent<sky::Text>();
  RunFor(4.8f);
  EXPECT_EQ(text->text, "");
  RunFor(0.4f);
  EXPECT_EQ(text->text, "3");
}

}  // namespace
