// Whole-game flows, headless, each on a fresh store in its own temp folder:
// the real binary for whole runs, and the real engine with its real services
// in-process for the finer flows, driven only through the HUD's and the
// panels' own buttons.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/app/services.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "cameras/look_at_vehicle_cam.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/playable_director.h"
#include "platform/vehicle/vehicle_camera.h"
#include "e2e/in_process_game.h"
#include "flow/quality_settings_adjuster.h"
#include "platform/core/scene.h"
#include "e2e/run_game.h"
#include "dev/auto_driver.h"
#include "platform/physics/sphere_collider.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "play/my_level_manager.h"
#include "play/win_celebration.h"
#include "state/database_strings.h"
#include "state/global_script.h"
#include "track/stunt_vehicle_controller.h"

namespace fs = std::filesystem;
using sky::PrefsStore;

namespace {

using e2e::FreshDataDir;
using e2e::RunGame;
using e2e::RunGameIn;
using e2e::RunResult;

// A second program's connection to the save file: it holds the write lock
// for as long as it lives, and reads what is really on disk.
class Locker {
 public:
  explicit Locker(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Locker() {
    Release();
    sqlite3_close(db_);
  }
  bool locked() const { return locked_; }
  void Release() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  long long Int(const std::string& key, long long def = -1) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1 AND type = 'int'", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : def;
    sqlite3_finalize(s);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

// A small tmpfs that can be filled to the last block: a real full disk.
class SmallDisk {
 public:
  SmallDisk() : dir_(FreshDataDir()) { mounted_ = ::mount("skyramp-e2e", dir_.c_str(), "tmpfs", 0, "size=4m") == 0; }
  ~SmallDisk() {
    Free();
    if (mounted_) ::umount(dir_.c_str());
    fs::remove_all(dir_);
  }
  bool mounted() const { return mounted_; }
  const fs::path& dir() const { return dir_; }
  void Fill() {
    std::FILE* f = std::fopen((dir_ / "filler").c_str(), "wb");
    std::vector<char> block(4096, 'x');
    while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    if (f) std::fclose(f);
  }
  void Free() { fs::remove(dir_ / "filler"); }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

// Earlier progress, written the way the game writes it.
void StoreEarlierProgress(const fs::path& data) {
  PrefsStore::Open(data.string());
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 40);
  PrefsStore::SetInt(DatabaseStrings::UnlockKeyForMode(0), 5);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 0);
  PrefsStore::Close();
}

// ---------------------------------------------------------------------------
// Whole runs of the real binary.

struct LevelCase {
  const char* name;
  const char* args;
};

class WholeLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(WholeLevel, AutopilotWinsFromSpawnToFinish) {
  RunResult r = RunGame(std::string("--autopilot ") + GetParam().args);
  ASSERT_EQ(r.status, 0) << r.output;
  // A first win of level 0 pays 1500 plus the coins picked up on the way
  // (the driver's line crosses rows of them), moves the stored level on to 1
  // and leaves the unlock count (1) as it was, since the won index is below it.
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.output;
  EXPECT_NE(r.last.find(" level=1 unlocked=1"), std::string::npos) << r.last;
  size_t at = r.last.find(" coins=");
  ASSERT_NE(at, std::string::npos) << r.last;
  int coins = std::stoi(r.last.substr(at + 7));
  EXPECT_GT(coins, 1500) << r.last;
  EXPECT_LE(coins, 1500 + 30) << r.last;  // no level holds more than 30 coins on the line
  EXPECT_NE(r.output.find("analytics: GAME_WIN_MODE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeLevel,
                         ::testing::Values(LevelCase{"Career", "--mode 0 --level 0 --vehicle 0"},
                                           LevelCase{"Stunt", "--mode 1 --level 0 --vehicle 1"},
                                           LevelCase{"MegaRamp", "--mode 2 --level 0 --vehicle 0 --env 2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, BadValuesAreBadUsageAndNothingRuns) {
  const char* bad[] = {"--mode abc", "--level -1", "--vehicle 99999999999", "--env 1.5", "--mode", "--level 2x"};
  for (const char* args : bad) {
    RunResult r = RunGame(args);
    EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find("usage: skyramp"), std::string::npos) << args;
    EXPECT_NE(r.output.find("--autopilot"), std::string::npos) << args;
    EXPECT_EQ(r.output.find("result:"), std::string::npos) << args;
  }
}

// A win the store cannot keep: the last line says so and the status is 4;
// everything stored before the run is still there afterwards.
TEST(SaveFaults, AWinWithTheSaveFileLockedIsNotSavedAndKeepsEveryEarlierValue) {
  fs::path data = FreshDataDir();
  StoreEarlierProgress(data);
  Locker other(data / "prefs.db");
  ASSERT_TRUE(other.locked());
  RunResult r = RunGameIn(data, "--autopilot --mode 0 --level 0 --vehicle 0");
  EXPECT_EQ(r.status, 4) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.output;
  // The game read the saved unlock count (5) although it could not write the file.
  EXPECT_NE(r.last.find(" level=1 unlocked=5 saved=no"), std::string::npos) << r.last;
  EXPECT_EQ(other.Int(DatabaseStrings::TotalCoins), 40);
  EXPECT_EQ(other.Int(DatabaseStrings::SelectedLevel), 0);
  EXPECT_EQ(other.Int(DatabaseStrings::UnlockKeyForMode(0)), 5);
  fs::remove_all(data);
}

TEST(SaveFaults, AWinOnAFullDiskIsNotSavedAndKeepsEveryEarlierValue) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs the right to mount); full-disk run skipped";
  StoreEarlierProgress(disk.dir());
  disk.Fill();
  RunResult r = RunGameIn(disk.dir(), "--autopilot --mode 0 --level 0 --vehicle 0");
  EXPECT_EQ(r.status, 4) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.output;
  EXPECT_NE(r.last.find(" saved=no"), std::string::npos) << r.last;
  disk.Free();
  Locker reader(disk.dir() / "prefs.db");
  reader.Release();
  EXPECT_EQ(reader.Int(DatabaseStrings::TotalCoins), 40);
  EXPECT_EQ(reader.Int(DatabaseStrings::UnlockKeyForMode(0)), 5);
  EXPECT_EQ(reader.Int(DatabaseStrings::SelectedLevel), 0);
}

TEST(CommandLine, NoDriverMeansTimeoutAtTheLimit) {
  RunResult r = RunGame("--mode 0 --seconds 20");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.last, "result: timeout seconds=20.0 coins=0 level=0 unlocked=1 saved=yes");
}

// ---------------------------------------------------------------------------
// In-process: the real engine and services, the gameplay scene from content.

class GamePlayFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = FreshDataDir();
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err)) << err;
    engine_ = game_.engine();
  }
  void TearDown() override {
    game_.Stop();
    fs::remove_all(data_);
  }

  void Load(int mode) {
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, mode);
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
    EXPECT_TRUE(engine_->loadErrors.empty()) << engine_->loadErrors.front();
  }
  void Frame() { game_.Frame(); }
  // Runs frames until `done` holds; false if `seconds` of frames pass first.
  bool RunUntil(const std::function<bool()>& done, float seconds) { return game_.RunUntil(done, seconds); }
  void RunFor(float seconds) { game_.RunFor(seconds); }
  static GameActionManager* Gam() { return GameActionManager::instance.get(); }
  static sky::GameObject* At(const std::string& root, const std::string& path) {
    return e2e::InProcessGame::At(root, path);
  }
  // A finger on a HUD control, or a tap on a panel button.
  static void Hold(const std::string& control, bool down) {
    sky::GameObject* g = At("HUD", control);
    ASSERT_NE(g, nullptr) << control;
    auto* e = g->GetComponent<sky::EventTrigger>();
    ASSERT_NE(e, nullptr) << control;
    (down ? e->pointerDown : e->pointerUp).Invoke();
  }
  static void Tap(const std::string& root, const std::string& path) {
    sky::GameObject* g = At(root, path);
    ASSERT_NE(g, nullptr) << root << "/" << path;
    auto* b = g->GetComponent<sky::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->onClick.Invoke();
  }
  static bool Active(sky::GameObject* g) { return e2e::InProcessGame::Active(g); }
  static bool HudOn() { return Gam() && Active(Gam()->Ui_Canves.get()); }
  static sky::Vec3 CarPos() { return Gam()->selectedVehicle->transform()->position(); }
  static bool HasEvent(const std::string& name) {
    for (auto& [n, t] : sky::Analytics::Events())
      if (n == name) return true;
    return false;
  }
  // Real seconds (the frames are 1/60 s of real time) from now to the first
  // frame of the next gameplay scene; a large figure when it never comes.
  double RealSecondsUntilTheNextScene(GameActionManager* before) {
    int frames = 0;
    while (!(Gam() && Gam() != before) && frames < 600) {
      Frame();
      ++frames;
    }
    return frames / 60.0;
  }
  // Spawn, then the countdown: control (the HUD) comes back about 13.5 s later.
  void WaitForControl() {
    ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
    double spawned = sky::Time::time();
    EXPECT_FALSE(Active(Gam()->LoadingPanel.get()));
    // The intro's half speed stretches the first part of the countdown.
    ASSERT_TRUE(RunUntil(HudOn, 40));
    EXPECT_NEAR(sky::Time::time() - spawned, 13.5, 0.25);
  }

  fs::path data_;
  e2e::InProcessGame game_;
  sky::Engine* engine_ = nullptr;
};

// A slow-motion stretch ends where it says: the car leaves it at full speed
// before the finish, even when it flies the stretch's jump (a deck-high way
// out is flown over, and the time stayed at 0.35 to the finish).
TEST_F(GamePlayFlow, EverySlowMotionStretchEndsBeforeTheFinish) {
  for (int level : {8, 14, 19}) {  // the stunt levels with a slow-motion stretch
    SCOPED_TRACE(testing::Message() << "stunt level " << level + 1);
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, level);
    PrefsStore::SetInt(DatabaseStrings::ModeStuntUnlockState, 20);
    Load(1);
    AutoDriver::engaged = true;
    WaitForControl();
    bool slowed = false, backToFull = false;
    ASSERT_TRUE(RunUntil(
        [&] {
          float scale = sky::Time::timeScale();
          if (scale == 0.35f) slowed = true, backToFull = false;
          if (slowed && scale == 1.0f) backToFull = true;
          return Active(Gam()->stuntWinPanel.get());
        },
        150));
    AutoDriver::engaged = false;
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(backToFull) << "still in slow motion at the finish";
  }
}

TEST_F(GamePlayFlow, WinPaysStoresAndOpensThePanelThenNextReloadsWithTheNextLevel) {
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 40);
  Load(0);
  AutoDriver::engaged = true;
  WaitForControl();

  // The finish: LevelCompleted stores the next level index at once.
  ASSERT_TRUE(RunUntil([] { return PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0) == 1; }, 120));
  double finished = sky::Time::time();
  int picked = Gam()->gameCoins;
  EXPECT_GT(picked, 0);  // rows of coins lie on the driving line
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 40 + 1500 + picked);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1), 1);  // index 0 < count 1
  EXPECT_EQ(Gam()->randomCoin, 1500 + picked);
  EXPECT_FALSE(HudOn());
  EXPECT_TRUE(HasEvent("GAME_WIN_MODE0_ENV0_Level1"));
  EXPECT_TRUE(HasEvent("GAME_WIN_MODE0_Level1"));

  // 4 s of scaled time later the win panel opens with the reward and balance.
  ASSERT_TRUE(RunUntil([] { return Active(Gam()->stuntWinPanel.get()); }, 30));
  EXPECT_NEAR(sky::Time::time() - finished, 4.0, 0.1);
  // The reward counts up from 0 and the stars light, on real time over the
  // finish's slow motion.
  EXPECT_EQ(Gam()->stuntWinLevelScoreText->text, "0");
  auto* party = Gam()->stuntWinPanel->GetComponent<WinCelebration>();
  ASSERT_NE(party, nullptr);
  EXPECT_GE(party->starsEarned(), 1);
  RunFor(1.3f);
  EXPECT_EQ(Gam()->stuntWinLevelScoreText->text, std::to_string(1500 + picked));
  for (int i = 0; i < 3; ++i) {
    sky::Text* star = party->stars[static_cast<size_t>(i)].get();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->color.a == party->litColor.a, i < party->starsEarned()) << i;
  }
  EXPECT_EQ(Gam()->stuntWinTotalCoinsText->text, std::to_string(40 + 1500 + picked));
  EXPECT_FALSE(Active(Gam()->stuntWinSaveText->gameObject()));  // saved: nothing to say

  // Next: the scene is built again from the stored (advanced) level. The
  // press shows at once, and its 0.7 s are real time although the panel
  // stands over the finish's slow motion.
  GameActionManager* before = Gam();
  Tap("Panels", "WinPanel/Next");
  EXPECT_TRUE(Active(Gam()->LoadingPanel.get()));
  EXPECT_LT(RealSecondsUntilTheNextScene(before), 1.0);
  EXPECT_EQ(MyLevelManager::updatedLevelIndex, 1);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel), 1);
  // Index 1 builds the second career level.
  RunFor(0.5f);
  EXPECT_EQ(DatabaseStrings::levelIndex, 1);
  EXPECT_NE(sky::GameObject::FindWithTag("LevelComplete"), nullptr);
}

// The save file locked by another program just before the finish: the win
// panel tells the player, the game goes on, and the win reaches the disk as
// soon as the lock is gone, without the player doing anything.
TEST_F(GamePlayFlow, AWinTheStoreCannotTakeIsShownOnThePanelAndSavedOnceItCan) {
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 40);
  Load(0);
  AutoDriver::engaged = true;
  WaitForControl();
  Locker other(data_ / "prefs.db");
  ASSERT_TRUE(other.locked());
  ASSERT_TRUE(RunUntil([] { return Active(Gam()->stuntWinPanel.get()); }, 150));
  sky::Text* line = Gam()->stuntWinSaveText.get();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(Active(line->gameObject()));
  EXPECT_NE(line->text.find("NOT SAVED"), std::string::npos) << line->text;
  EXPECT_FALSE(PrefsStore::allSaved());
  EXPECT_EQ(other.Int(DatabaseStrings::TotalCoins), 40);  // nothing half-written
  EXPECT_EQ(other.Int(DatabaseStrings::SelectedLevel, 0), 0);

  other.Release();
  // The app's frame loop retries at most twice a second of real time; this
  // test drives the frames itself, so it waits and retries as that loop would.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(PrefsStore::RetryUnsaved());
  RunFor(0.1f);
  EXPECT_TRUE(PrefsStore::allSaved());
  EXPECT_EQ(line->text, "PROGRESS SAVED");
  EXPECT_EQ(other.Int(DatabaseStrings::SelectedLevel), 1);
  EXPECT_EQ(other.Int(DatabaseStrings::TotalCoins), 40 + Gam()->randomCoin);
}

TEST_F(GamePlayFlow, FailShowsBalanceReviveGoesOnRestartReloads) {
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 777);
  Load(0);
  WaitForControl();
  sky::GameObject* marker = sky::GameObject::Find("RevivePoint");
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(marker->transform()->parent(), nullptr);  // it does not ride along
  sky::Vec3 revivePoint = marker->transform()->position();

  // Off the side of the deck and into the fail volume below.
  Hold("Gas", true);
  Hold("LeftSteer", true);
  ASSERT_TRUE(RunUntil([] { return Active(Gam()->failPanal.get()); }, 30));
  Hold("LeftSteer", false);
  Hold("Gas", false);
  EXPECT_EQ(Gam()->failedTotalCoinsText->text, "777");
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
  EXPECT_TRUE(HasEvent("GAME_FAIL_MODE0_ENV0_Level0"));
  EXPECT_TRUE(HasEvent("GAME_FAIL_MODE0_Level0"));
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 777);  // a failure neither pays nor charges

  // Revive: the offer plays a rewarded video (a house ad); watched to its
  // end, the car goes back to where the marker was left (no volume passed
  // yet, so at the spawn), the panel closes and play goes on.
  sky::GameObject* offer = At("Panels", "FailPanel/WatchVideo");
  ASSERT_TRUE(Active(offer));
  Tap("Panels", "FailPanel/WatchVideo");
  Frame();
  auto* ads = sky::ads::AdService::current();
  ASSERT_EQ(ads->screen().kind, sky::ads::ScreenKind::Rewarded);
  ASSERT_TRUE(RunUntil([ads] { return ads->screen().rewardEarned; }, 30));
  Tap(sky::ads::AdService::kCanvasName, "Rewarded/Close");
  Frame();
  Frame();
  EXPECT_LT(glm::length(CarPos() - revivePoint), 0.5f);
  RunFor(0.5f);
  EXPECT_FALSE(Active(Gam()->failPanal.get()));
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_NEAR(sky::AudioListener::volume(), 0.6f, 1e-4);
  Hold("Gas", true);
  RunFor(2);
  Hold("Gas", false);
  EXPECT_GT(CarPos().z, revivePoint.z + 5);

  // Fail again, then restart: the scene is loaded afresh. Turn towards the
  // nearer edge until the nose points off the deck, then straight on over it
  // (held all the way, a car with grip just drives round in circles).
  const float side = CarPos().x < 0 ? -1.0f : 1.0f;
  const char* steer = side < 0 ? "LeftSteer" : "RightSteer";
  Hold("Gas", true);
  Hold(steer, true);
  ASSERT_TRUE(RunUntil([side] { return side * Gam()->selectedVehicle->transform()->forward().x > 0.7f; }, 10));
  Hold(steer, false);
  ASSERT_TRUE(RunUntil([] { return Active(Gam()->failPanal.get()); }, 30))
      << "car at " << CarPos().x << ", " << CarPos().y << ", " << CarPos().z;
  GameActionManager* before = Gam();
  Tap("Panels", "FailPanel/Restart");
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  // The interstitial first: the reload waits behind it.
  Frame();
  ASSERT_EQ(ads->screen().kind, sky::ads::ScreenKind::Interstitial);
  ASSERT_TRUE(RunUntil([ads] { return ads->screen().closeShown; }, 30));
  EXPECT_EQ(Gam(), before);
  Tap(sky::ads::AdService::kCanvasName, "Interstitial/Close");
  ASSERT_TRUE(RunUntil([before] { return Gam() && Gam() != before; }, 5));
  EXPECT_FALSE(GlobalScript::CheckPointTrigger);
  EXPECT_TRUE(RunUntil([] { return static_cast<bool>(Gam()->selectedVehicle); }, 5));
  EXPECT_FALSE(Active(Gam()->failPanal.get()));
}

TEST_F(GamePlayFlow, SkipOnTheIntroHandsOverControlAtOnce) {
  Load(0);
  // The Skip button is up from the spawn, while the HUD is not yet.
  ASSERT_TRUE(RunUntil([] { return Active(At("VehicleCanvas", "Skip")); }, 5));
  EXPECT_FALSE(HudOn());
  double at = sky::Time::time();
  sky::Vec3 start = CarPos();
  Tap("VehicleCanvas", "Skip");
  RunFor(3.0f);  // the intro flies back at its half speed meanwhile
  EXPECT_TRUE(HudOn());
  EXPECT_FALSE(Active(At("VehicleCanvas", "Skip")));
  EXPECT_LT(sky::Time::time() - at, 3.0);  // not the 13.5 s of the full count
  // Skip holds nothing: no input is left on, and the car waits for the player.
  EXPECT_EQ(HUDListnerController::gasInput, 0.0f);
  EXPECT_FALSE(sky::GameObject::FindObjectOfType<HUDListnerController>()->gasPressed);
  EXPECT_EQ(HUDListnerController::brakeInput + HUDListnerController::steerInput + HUDListnerController::nosInput +
                HUDListnerController::handbrakeInput,
            0.0f);
  EXPECT_LT(sky::math::Distance(CarPos(), start), 0.5f);
}

// The gas, by key or pad trigger, is the Skip button while the intro runs;
// kept held, it then drives off.
TEST_F(GamePlayFlow, TheGasSkipsTheIntroAndKeptHeldDrives) {
  struct Case {
    const char* name;
    std::function<void(bool)> gas;
  };
  const Case cases[] = {
      {"key W", [](bool d) { d ? sky::Input::SimulateKeyDown(sky::KeyCode::W) : sky::Input::SimulateKeyUp(sky::KeyCode::W); }},
      {"pad trigger", [](bool d) { sky::Input::SimulateGamepadAxis(sky::GamepadAxis::RightTrigger, d ? 1.0f : 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "pad trigger") sky::Input::SimulateGamepadConnected(true);
    Load(0);
    ASSERT_TRUE(RunUntil([] { return Active(At("VehicleCanvas", "Skip")); }, 5));
    RunFor(1.0f);
    EXPECT_FALSE(HudOn());
    double at = sky::Time::time();
    sky::Vec3 start = CarPos();
    c.gas(true);
    ASSERT_TRUE(RunUntil(HudOn, 1.0f));
    EXPECT_LT(sky::Time::time() - at, 0.1);
    EXPECT_FALSE(Active(At("VehicleCanvas", "Skip")));
    RunFor(2.0f);  // the intro still flies back at its half speed
    EXPECT_EQ(HUDListnerController::gasInput, 1.0f);
    EXPECT_GT(sky::math::Distance(CarPos(), start), 1.0f);
    c.gas(false);
    RunFor(0.1f);
    EXPECT_EQ(HUDListnerController::gasInput, 0.0f);
    sky::Input::SimulateGamepadConnected(false);
  }
}

// A level that lowered the render size hands the menu its native size back.
TEST_F(GamePlayFlow, TheMenuIsAtFullSizeAfterALevelThatLoweredIt) {
  sky::Screen::SetWindowResolution(1280, 720);
  sky::Screen::SetResolution(1280, 720, false);
  Load(0);
  Frame();
  auto* quality = sky::GameObject::FindObjectOfType<QualitySettingsAdjuster>();
  ASSERT_NE(quality, nullptr);
  quality->AdjustResolution();  // as a slow stretch would, twice
  quality->AdjustResolution();
  EXPECT_EQ(sky::Screen::width(), 1024);
  EXPECT_EQ(sky::Screen::height(), 576);
  ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
  Gam()->Pause();
  Tap("Panels", "PausePanel/Home");
  ASSERT_TRUE(RunUntil([] { return sky::SceneManager::GetActiveScene() && sky::SceneManager::GetActiveScene()->name() == "mainmenu_scene1"; }, 5));
  Frame();
  EXPECT_EQ(sky::Screen::width(), 1280);
  EXPECT_EQ(sky::Screen::height(), 720);
  // The next level starts at the lowered size again (the frame rate may
  // raise it once it has room).
  Load(0);
  EXPECT_EQ(sky::Screen::width(), 1024);
}

// Restart on the win panel plays the level just won again (the win had
// already stored the next one), and answers in real time.
TEST_F(GamePlayFlow, RestartAfterAWinReplaysThatLevelInRealTime) {
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 0);
  Load(0);
  AutoDriver::engaged = true;
  WaitForControl();
  ASSERT_TRUE(RunUntil([] { return Active(Gam()->stuntWinPanel.get()); }, 150));
  ASSERT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel), 1);
  int coins = PrefsStore::GetInt(DatabaseStrings::TotalCoins);
  GameActionManager* before = Gam();
  Tap("Panels", "WinPanel/Restart");
  EXPECT_TRUE(Active(Gam()->LoadingPanel.get()));
  // The interstitial the restart shows is the player's to close; the level
  // comes back within a second of real time of the press, the ad aside.
  Frame();
  auto* ads = sky::ads::AdService::current();
  double ad = 0;
  if (ads && ads->screen().kind == sky::ads::ScreenKind::Interstitial) {
    ASSERT_TRUE(RunUntil([ads] { return ads->screen().closeShown; }, 30));
    Tap(sky::ads::AdService::kCanvasName, "Interstitial/Close");
    ad = 1.0 / 60;  // the frame above
  }
  EXPECT_LT(ad + RealSecondsUntilTheNextScene(before), 1.0);
  RunFor(0.2f);
  EXPECT_EQ(DatabaseStrings::levelIndex, 0);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel), 0);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), coins);  // nothing paid twice
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1), 1);
}

TEST_F(GamePlayFlow, HumanProfilePressesAReactionTimeLaterThanTheFullDriver) {
  for (const char* profile : {"full", "human"}) {
    SCOPED_TRACE(profile);
    AutoDriver::engagedProfile = profile;
    Load(0);
    AutoDriver::engaged = true;
    ASSERT_TRUE(RunUntil(HudOn, 40));
    double on = sky::Time::time();
    ASSERT_TRUE(RunUntil([] { return HUDListnerController::gasInput > 0; }, 2));
    double late = sky::Time::time() - on;
    if (std::string(profile) == "full") EXPECT_LT(late, 0.05);
    else EXPECT_NEAR(late, 0.25, 0.04);
    AutoDriver::engaged = false;
  }
  AutoDriver::engagedProfile = "full";
}

TEST_F(GamePlayFlow, PauseFreezesAndMutesResumeRestoresTheStoredVolume) {
  PrefsStore::SetFloat(DatabaseStrings::SoundVolume, 0.3f);
  PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, 1);
  Load(0);
  WaitForControl();
  Hold("Gas", true);
  RunFor(2);

  Tap("HUD", "Pause");
  EXPECT_TRUE(Active(Gam()->pausePannal.get()));
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
  EXPECT_TRUE(HasEvent("GAME_PAUSE_MODE0_ENV1_Level0"));
  EXPECT_TRUE(HasEvent("GAME_PAUSE_MODE0_Level0"));
  sky::Vec3 frozen = CarPos();
  double clock = sky::Time::time();
  RunFor(2);
  EXPECT_EQ(CarPos(), frozen);
  EXPECT_EQ(sky::Time::time(), clock);

  Tap("Panels", "PausePanel/Resume");
  EXPECT_FALSE(Active(Gam()->pausePannal.get()));
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_NEAR(sky::AudioListener::volume(), 0.3f, 1e-4);
  EXPECT_TRUE(HasEvent("GAME_RESUME_MODE0_ENV1_Level0"));
  EXPECT_TRUE(HasEvent("GAME_RESUME_MODE0_Level0"));
  RunFor(1);
  EXPECT_GT(CarPos().z, frozen.z + 3);
  Hold("Gas", false);
}

TEST_F(GamePlayFlow, AbsurdStoredVehicleIsClampedNotACrash) {
  PrefsStore::SetInt(DatabaseStrings::SelectedCar, 99);
  Load(2);
  ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
  EXPECT_NE(Gam()->selectedVehicle->GetComponent<sky::VehicleController>(), nullptr);
  EXPECT_FALSE(Active(Gam()->LoadingPanel.get()));
}


// ---------------------------------------------------------------------------
// The living track, on the shipped levels.

class TrackFlow : public GamePlayFlow {
 protected:
  static sky::Rigidbody* CarBody() { return Gam()->selectedVehicle->GetComponent<sky::Rigidbody>(); }
  static sky::VehicleController* Car() { return Gam()->selectedVehicle->GetComponent<sky::VehicleController>(); }
  // Puts the car at rest at `p`, facing along +z.
  static void PlaceCar(sky::Vec3 p, float yaw = 0) {
    sky::Rigidbody* rb = CarBody();
    rb->SetPosition(p);
    rb->SetRotation(sky::math::Euler(0, yaw, 0));
    rb->SetVelocity(sky::Vec3(0));
    rb->SetAngularVelocity(sky::Vec3(0));
  }
  static sky::GameObject* LevelPart(const std::string& name) {
    for (const char* root : {"Level1", "StuntLevel1", "MegaRamp1"})
      if (sky::GameObject* g = At(root, name)) return g;
    return nullptr;
  }
  // A career level past the first, for the pieces the first does not hold.
  void LoadCareer(int level) {
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, level);
    Load(0);
    root_ = "Level" + std::to_string(level + 1);
  }
  sky::GameObject* CareerPart(const std::string& name) const { return At(root_, name); }
  // Puts the car at rest `back` metres before `g` on the level's course,
  // heading the way its driving line runs there (pickups spin, so their own
  // facing says nothing).
  void PlaceBehind(sky::GameObject* g, float back, float lift = -0.6f) const {
    sky::GameObject* path = At(root_, "DrivePath");
    ASSERT_NE(path, nullptr);
    sky::Vec3 p = g->transform()->position(), dir(0, 0, 1);
    float best = 1e30f;
    sky::Vec3 prev{};
    bool first = true;
    for (auto& c : path->children()) {
      sky::Vec3 q = c->transform()->position();
      if (!first) {
        sky::Vec3 ab(q.x - prev.x, 0, q.z - prev.z);
        float len2 = glm::dot(ab, ab);
        if (len2 > 1e-4f) {
          float t = std::clamp(glm::dot(sky::Vec3(p.x - prev.x, 0, p.z - prev.z), ab) / len2, 0.0f, 1.0f);
          sky::Vec3 off = sky::Vec3(p.x, 0, p.z) - sky::Vec3(prev.x, 0, prev.z) - ab * t;
          if (glm::length(off) < best) {
            best = glm::length(off);
            dir = ab / std::sqrt(len2);
          }
        }
      }
      prev = q;
      first = false;
    }
    sky::Vec3 at = p - dir * back;
    PlaceCar({at.x, p.y + lift, at.z}, std::atan2(dir.x, dir.z) * sky::math::kRad2Deg);
  }

 private:
  std::string root_;
};

TEST_F(TrackFlow, IntroFliesOutAtHalfSpeedUnderTheCountdownThenHandsOverBeforeGo) {
  Load(0);
  ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
  auto* intro = sky::GameObject::FindObjectOfType<LookAtVehicleCam>(true);
  ASSERT_NE(intro, nullptr);
  RunFor(0.1f);
  EXPECT_TRUE(Active(intro->gameObject()));
  EXPECT_EQ(intro->cameraMoveSate, LookAtVehicleCam::CameraMoveSate::MoveCameraUp);
  EXPECT_EQ(sky::Time::timeScale(), 0.5f);
  sky::Vec3 chase = Gam()->Vehicle_Camera->transform()->position();
  // The number shows while the intro camera is still out at its marker.
  sky::GameObject* number = At("IntroCamera", "CountDownCanvas/CountDown");
  ASSERT_NE(number, nullptr);
  ASSERT_TRUE(RunUntil([&] { return number->GetComponent<sky::Text>()->text == "3"; }, 20));
  EXPECT_TRUE(Active(intro->gameObject()));
  EXPECT_GT(glm::length(intro->transform()->position() - chase), 5.0f);
  EXPECT_FALSE(HudOn());
  // It flies back and hands over (normal time, rig hidden) before the car goes.
  ASSERT_TRUE(RunUntil([&] { return !Active(intro->gameObject()); }, 30));
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_FALSE(HudOn());
  EXPECT_TRUE(RunUntil(HudOn, 10));
}

TEST_F(TrackFlow, NitroPickupsRefillCountAndTopUp) {
  LoadCareer(3);  // the level that teaches nitro
  WaitForControl();
  sky::VehicleController* car = Car();
  sky::GameObject* refill = CareerPart("NosRefill1");
  ASSERT_NE(refill, nullptr);
  car->NoS = 10;
  PlaceBehind(refill, 8);
  Hold("Gas", true);
  ASSERT_TRUE(RunUntil([] { return Gam()->nosCount == 1; }, 5));
  Hold("Gas", false);
  EXPECT_GT(car->NoS, 95.0f);
  EXPECT_TRUE(HUDListnerController::instance->nosPressed);  // the pickup holds the nitro button
  Hold("NOS", false);

  sky::GameObject* plus = CareerPart("NosPlus1");
  ASSERT_NE(plus, nullptr);
  car->NoS = 40;
  PlaceBehind(plus, 8);
  Hold("Gas", true);
  ASSERT_TRUE(RunUntil([plus] { return !plus->activeSelf(); }, 5));
  Hold("Gas", false);
  EXPECT_NEAR(car->NoS, 65.0f, 1.0f);
  EXPECT_EQ(Gam()->nosCount, 1);
}

// The wrecking ball of the long-run career level swings out over the driving
// line. The full driver, set down at different distances before it (so it
// meets the swing at different points of its turn), reads the ball's clock
// and goes by while the ball is away: it passes, and the ball never comes
// near enough to touch it.
TEST_F(TrackFlow, FullDriverPassesAWreckingBallOverItsLineWhileTheBallIsAway) {
  LoadCareer(18);
  WaitForControl();
  sky::GameObject* pendulum = CareerPart("Pendulum1");
  sky::GameObject* frame = CareerPart("PendulumFrame1");  // the gantry's foot, on the deck
  ASSERT_NE(pendulum, nullptr);
  ASSERT_NE(frame, nullptr);
  sky::GameObject* ball = CareerPart("Pendulum1/Ball");
  ASSERT_NE(ball, nullptr);
  auto* sphere = ball->GetComponent<sky::SphereCollider>();
  ASSERT_NE(sphere, nullptr);
  const sky::Vec3 s = ball->transform()->lossyScale();
  const float ballRadius = sphere->radius * std::max({s.x, s.y, s.z});
  // At the wheel before the car is moved: it takes up the line where the
  // car is put down, as after a retry.
  AutoDriver::engagedProfile = "full";
  AutoDriver::engaged = true;
  RunFor(0.1f);
  for (float back : {25.0f, 33.0f, 41.0f, 49.0f, 57.0f, 65.0f, 73.0f, 81.0f}) {
    SCOPED_TRACE(back);
    PlaceBehind(frame, back, 0.6f);
    const sky::Vec3 start = CarPos();
    const sky::Vec3 pivot = pendulum->transform()->position();
    sky::Vec3 dir = sky::Vec3(pivot.x - start.x, 0, pivot.z - start.z);
    dir /= glm::length(dir);
    float closest = 1e9f;
    auto past = [&] {
      const sky::Transform& t = *Gam()->selectedVehicle->transform();
      sky::Vec3 middle = t.position() + t.up() * 0.6f;
      closest = std::min(closest, glm::length(middle - ball->transform()->position()));
      return glm::dot(sky::Vec3(t.position().x - pivot.x, 0, t.position().z - pivot.z), dir) > 15;
    };
    EXPECT_TRUE(RunUntil(past, 30)) << "the car stopped short of the ball";
    // Away, not grazed: the ball's surface stays 3 m (a car's width and a
    // half) and more from the car's middle. Driven through blind, half of
    // these starts come within a metre of touching.
    EXPECT_GT(closest, ballRadius + 3.0f);
  }
  AutoDriver::engaged = false;
}

TEST_F(TrackFlow, LaserFailsTheLevelOnceAndAReviveBringsTheCarBack) {
  LoadCareer(7);  // the level that teaches lasers
  WaitForControl();
  sky::GameObject* gate = CareerPart("LaserGate1");
  ASSERT_NE(gate, nullptr);
  auto* beam = gate->transform()->Find("Beam")->gameObject()->GetComponent<sky::LineRenderer>();
  // Parked in the gate while the beam is off: nothing happens until it lights.
  ASSERT_TRUE(RunUntil([beam] { return !beam->enabled(); }, 5));
  sky::Vec3 g = gate->transform()->position();
  PlaceCar({g.x, 0.6f, g.z});
  RunFor(0.1f);
  if (!beam->enabled()) {
    EXPECT_TRUE(Car()->enabled());
  }
  ASSERT_TRUE(RunUntil([] { return !Car()->enabled(); }, 5));
  EXPECT_TRUE(beam->enabled());
  EXPECT_FALSE(Gam()->selectedVehicle->GetComponentInChildren<sky::MeshRenderer>()->enabled());
  ASSERT_TRUE(RunUntil([] { return Active(Gam()->failPanal.get()); }, 5));
  EXPECT_EQ(Gam()->panelMode, 2);
  EXPECT_TRUE(HasEvent("GAME_FAIL_MODE0_ENV0_Level7"));
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);

  Tap("Panels", "FailPanel/WatchVideo");
  // The revive comes after its rewarded video, watched to the end and closed.
  Frame();
  auto* ads = sky::ads::AdService::current();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(RunUntil([ads] { return ads->screen().rewardEarned; }, 30));
  Tap(sky::ads::AdService::kCanvasName, "Rewarded/Close");
  RunFor(0.5f);
  EXPECT_TRUE(Car()->enabled());
  EXPECT_TRUE(Gam()->selectedVehicle->GetComponentInChildren<sky::MeshRenderer>()->enabled());
  EXPECT_FALSE(Active(Gam()->failPanal.get()));
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  Hold("Gas", true);
  sky::Vec3 from = CarPos();
  RunFor(2);
  Hold("Gas", false);
  EXPECT_GT(glm::length(CarPos() - from), 5.0f);
  EXPECT_FALSE(Active(Gam()->failPanal.get()));
}

// Career pieces that answer the car passing them: the speed ring lights for
// a pass on the boost, a slow pass leaves it dark; the banner at the top of
// the climbing spiral goes when the car bursts through it.
TEST_F(TrackFlow, CareerVolumesAnswerTheCarPassingThem) {
  struct Case {
    const char* name;
    int level;
    const char* from;    // the car starts just before this part
    float lift;          // ... this high above it
    const char* watch;   // the part that must change
    bool gas;
    bool before, after;  // the part shown before the car comes, and once it is through
  } cases[] = {
      {"a pass on the boost lights the speed ring", 3, "NosRefill1", -0.6f, "SpeedRing1/Ring", true, false, true},
      {"a roll at a crawl leaves it dark", 3, "SpeedRing1", 0.6f, "SpeedRing1/Ring", false, false, false},
      {"the banner is burst", 15, "Banner1", 0.6f, "Banner1", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCareer(c.level);
    WaitForControl();
    sky::GameObject* from = CareerPart(c.from);
    sky::GameObject* watch = CareerPart(c.watch);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->activeSelf(), c.before);
    PlaceBehind(from, c.gas ? 8.0f : 3.0f, c.lift);
    if (!c.gas) CarBody()->SetVelocity(CarBody()->transform()->forward() * 3.0f);
    Hold("Gas", c.gas);
    RunFor(c.gas ? 6.0f : 3.0f);
    Hold("Gas", false);
    EXPECT_EQ(watch->activeSelf(), c.after) << "car at " << CarPos().x << ", " << CarPos().y << ", " << CarPos().z;
  }
}

// The camera drone keeps beside the wrecking ball, wherever it swings.
TEST_F(TrackFlow, DroneFollowsTheWreckingBall) {
  LoadCareer(6);
  WaitForControl();
  sky::GameObject* drone = CareerPart("Drone1");
  sky::GameObject* ball = CareerPart("Pendulum1/Ball");
  ASSERT_NE(drone, nullptr);
  ASSERT_NE(ball, nullptr);
  for (int i = 0; i < 3; ++i) {
    RunFor(0.4f);
    sky::Vec3 off = drone->transform()->position() - ball->transform()->position();
    EXPECT_NEAR(off.x, -6, 0.01f);
    EXPECT_NEAR(off.y, 2, 0.01f);
    EXPECT_NEAR(off.z, 0, 0.01f);
  }
}

// The turntable turns 20 degrees a second; a car parked on it, 4 m from the
// middle with the hand brake on (the start hold) and the engine idle, must
// go round with the deck through its wheels' grip on the moving surface:
// 60 degrees in 3 s, at the deck's own surface speed, never sliding out.
// A car stuck in the deck after a roll or fallen through the deck is back on the deck at its last checkpoint, upright and in
// the race, within the time the car's controller gives (three seconds still,
// a third of a second under the deck).
TEST_F(TrackFlow, AWedgedOrSunkCarIsPutBackAtItsCheckpoint) {
  Load(0);
  WaitForControl();
  sky::GameObject* checkpoint = LevelPart("Checkpoint1");
  ASSERT_NE(checkpoint, nullptr);
  auto* car = Gam()->selectedVehicle->GetComponent<StuntVehicleController>();
  ASSERT_NE(car, nullptr);
  struct Case {
    const char* name;
    sky::Vec3 at;
    sky::Vec3 euler;
    float within;  // seconds
  } cases[] = {
      {"wedged in the deck after a roll", {-4, -0.55f, 200}, {0, 0, 90}, car->putBackSeconds + 2},
      {"gone through the deck", {-4, -2.2f, 200}, {0, 0, 0}, car->sunkPutBackSeconds + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalScript::LastCheckPointPos = checkpoint->transform();
    PlaceCar(c.at);
    CarBody()->SetRotation(sky::math::Euler(c.euler));
    int before = car->putBacks;
    sky::Vec3 back = checkpoint->transform()->position();
    bool onDeck = RunUntil(
        [&] {
          sky::Vec3 p = CarPos();
          return glm::length(sky::Vec3(p.x - back.x, 0, p.z - back.z)) < 2 && Car()->AllWheelsGrounded() &&
                 Gam()->selectedVehicle->transform()->up().y > 0.95f;
        },
        c.within);
    EXPECT_TRUE(onDeck) << "car at " << CarPos().x << ", " << CarPos().y << ", " << CarPos().z;
    EXPECT_EQ(car->putBacks, before + 1);
    EXPECT_GT(CarPos().y, -0.2f);
    EXPECT_TRUE(HudOn());  // still racing: not failed
  }
}

// The first stunt level's start banner stands until the car has driven under
// it and is gone a second later; it never comes down for a car still waiting.
TEST_F(TrackFlow, TheStartBannerComesDownOnceTheCarHasPassedUnderIt) {
  Load(1);
  WaitForControl();
  ASSERT_NE(LevelPart("StartBanner"), nullptr);
  auto banner = [] { return At("StuntLevel1", "StartBanner/Banner"); };
  RunFor(1.5f);
  ASSERT_NE(banner(), nullptr);
  Hold("Gas", true);
  EXPECT_TRUE(RunUntil([&] { return banner() == nullptr; }, 8)) << "car at z " << CarPos().z;
  Hold("Gas", false);
}

TEST_F(TrackFlow, RotatingRampCarriesTheCarInThePhysics) {
  Load(1);
  WaitForControl();
  sky::GameObject* table = LevelPart("Turntable");
  ASSERT_NE(table, nullptr);
  sky::Vec3 c = table->transform()->position();
  PlaceCar({c.x, 1.2f, c.z + 4});
  RunFor(1);
  sky::Transform* car = Gam()->selectedVehicle->transform();
  ASSERT_NE(car->parent(), nullptr);  // taken in by the ramp
  float yaw0 = car->eulerAngles().y;
  float tableYaw0 = table->transform()->eulerAngles().y;
  sky::Vec3 r0 = CarPos() - c;
  RunFor(3);  // 60 degrees of turn at 20 degrees a second
  sky::Vec3 r1 = CarPos() - c;
  float moved = sky::math::Angle(sky::Vec3(r0.x, 0, r0.z), sky::Vec3(r1.x, 0, r1.z));
  float turned = std::fabs(sky::math::DeltaAngle(yaw0, car->eulerAngles().y));
  EXPECT_NEAR(moved, 60.0f, 8.0f);
  EXPECT_NEAR(turned, 60.0f, 8.0f);
  EXPECT_NEAR(glm::length(sky::Vec3(r1.x, 0, r1.z)), glm::length(sky::Vec3(r0.x, 0, r0.z)), 0.5f);
  // The body itself went round, not only its drawn transform, and it moves
  // as the deck's surface under it does (omega x r), not faster or slower.
  EXPECT_LT(glm::length(CarBody()->position() - CarPos()), 0.05f);
  float rate = sky::math::DeltaAngle(tableYaw0, table->transform()->eulerAngles().y) / 3.0f * sky::math::kDeg2Rad;
  ASSERT_NEAR(std::fabs(rate) * sky::math::kRad2Deg, 20.0f, 1.0f);
  sky::Vec3 r = CarBody()->position() - c;
  sky::Vec3 surface = glm::cross(sky::Vec3(0, rate, 0), sky::Vec3(r.x, 0, r.z));
  sky::Vec3 v = CarBody()->velocity();
  EXPECT_LT(glm::length(sky::Vec3(v.x, 0, v.z) - surface), 0.3f) << "surface speed " << glm::length(surface);
  EXPECT_LT(std::fabs(v.y), 0.3f);
}

TEST_F(TrackFlow, CutSceneOnTheTowerPlaysItsShotsThenHandsBackToTheHud) {
  Load(2);
  WaitForControl();
  sky::GameObject* scene = LevelPart("CutScene");
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(scene->activeSelf());
  sky::GameObject* trigger = LevelPart("CutSceneTrigger");
  sky::Vec3 t = trigger->transform()->position();
  PlaceCar({0, 20.6f, t.z - 8});
  Hold("Gas", true);
  ASSERT_TRUE(RunUntil([scene] { return scene->activeSelf(); }, 5));
  auto* director = scene->GetComponentInChildren<sky::PlayableDirector>();
  ASSERT_NE(director, nullptr);
  EXPECT_TRUE(director->isPlaying());
  EXPECT_TRUE(Active(At("MegaRamp1", "CutScene/Director/ShotA")));
  ASSERT_TRUE(RunUntil([] { return Active(At("MegaRamp1", "CutScene/Director/ShotB")); }, 3));
  ASSERT_TRUE(RunUntil([scene] { return !scene->activeSelf(); }, 5));
  Hold("Gas", false);
  EXPECT_TRUE(HudOn());
}

}  // namespace

// ---------------------------------------------------------------------------
// One game at every frame rate (every level at every rate: levels_e2e_test).

struct RateCase {
  const char* name;
  const char* args;
};

// The same physics steps with the same inputs: the car's pose at each step
// of a run at 30 and at 120 frames per second agrees to a millimetre and a
// thousandth of a quaternion component (in fact bit for bit today). Every
// shipped level, so the moving track pieces, props and hazards the car meets
// on the way are in it too.
struct TrajectoryCase {
  const char* name;
  const char* args;
  bool human = false;
};

class Trajectory : public ::testing::TestWithParam<TrajectoryCase> {};

TEST_P(Trajectory, At30And120FpsIsTheSame) {
  fs::path dir = FreshDataDir();
  auto trace = [&](int fps) {
    fs::path f = dir / ("trace" + std::to_string(fps) + ".txt");
    std::string driver = GetParam().human ? "--driver human --seed 6 " : "--driver full --seed 3 ";
    RunResult r = RunGame(driver + GetParam().args + " --seconds 200 --fps " + std::to_string(fps) + " --trace " +
                          f.string());
    // The human profile may lose; its run must still be the same run.
    if (!GetParam().human) {
      EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << fps << "\n" << r.output;
    }
    std::vector<std::array<double, 8>> rows;
    FILE* in = std::fopen(f.c_str(), "r");
    if (!in) return rows;
    std::array<double, 8> row;
    long step = 0;
    float kmh = 0;
    while (std::fscanf(in, "%ld %lf %lf %lf %lf %lf %lf %lf %f", &step, &row[0], &row[1], &row[2], &row[3], &row[4],
                       &row[5], &row[6], &kmh) == 9) {
      row[7] = kmh;
      rows.push_back(row);
    }
    std::fclose(in);
    return rows;
  };
  auto a = trace(30), b = trace(120);
  ASSERT_GT(a.size(), 500u);
  // The finish slows time: the two runs may stop a few steps apart.
  size_t n = std::min(a.size(), b.size());
  EXPECT_LT(std::max(a.size(), b.size()) - n, 50u);
  for (size_t i = 0; i < n; ++i) {
    double dp = std::hypot(a[i][0] - b[i][0], a[i][1] - b[i][1], a[i][2] - b[i][2]);
    ASSERT_LT(dp, 1e-3) << "step " << i;
    for (int k = 3; k < 7; ++k) ASSERT_NEAR(a[i][k], b[i][k], 1e-3) << "step " << i;
  }
  fs::remove_all(dir);
}

// The human profile's mega-ramp run on seed 6 knocks the bowling pins over
// about 22 s after "go": a start that came some steps later at 30 fps than at
// 120 met pins and pendulums at other moments of their own motion.
INSTANTIATE_TEST_SUITE_P(FrameRate, Trajectory,
                         ::testing::Values(TrajectoryCase{"Career", "--mode 0 --level 0 --vehicle 0"},
                                           TrajectoryCase{"Stunt", "--mode 1 --level 0 --vehicle 1"},
                                           TrajectoryCase{"MegaRamp", "--mode 2 --level 0 --vehicle 0 --env 2"},
                                           TrajectoryCase{"MegaRampHuman", "--mode 2 --level 0 --vehicle 0 --env 2",
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fair to a person: the human profile (a quarter second late, a little off in
// its heading, no retry, only the path it can see) wins these levels on these
// seeds at a low and a high frame rate. The seeds are fixed so that a level
// change that makes a level harder for a person shows up here.
struct HumanCase {
  const char* name;
  const char* args;
  int seed;
};

class HumanProfile : public ::testing::TestWithParam<std::tuple<HumanCase, RateCase>> {};

TEST_P(HumanProfile, WinsWithoutRetry) {
  const auto& [level, rate] = GetParam();
  RunResult r = RunGame("--driver human --seconds 200 --seed " + std::to_string(level.seed) + " " + level.args + " " +
                        rate.args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.last;
  EXPECT_NE(r.output.find("autopilot: profile=human retries=0"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    ShippedLevels, HumanProfile,
    ::testing::Combine(::testing::Values(HumanCase{"CareerSeed1", "--mode 0 --level 0 --vehicle 0", 1},
                                         HumanCase{"CareerSeed4", "--mode 0 --level 0 --vehicle 0", 4},
                                         HumanCase{"CareerSeed7", "--mode 0 --level 0 --vehicle 0", 7},
                                         HumanCase{"StuntSeed2", "--mode 1 --level 0 --vehicle 1", 2},
                                         HumanCase{"StuntSeed5", "--mode 1 --level 0 --vehicle 1", 5},
                                         HumanCase{"StuntSeed7", "--mode 1 --level 0 --vehicle 1", 7},
                                         HumanCase{"MegaRampSeed1", "--mode 2 --level 0 --vehicle 0 --env 2", 1},
                                         HumanCase{"MegaRampSeed4", "--mode 2 --level 0 --vehicle 0 --env 2", 4},
                                         HumanCase{"MegaRampSeed6", "--mode 2 --level 0 --vehicle 0 --env 2", 6}),
                       ::testing::Values(RateCase{"Fps30", "--fps 30"}, RateCase{"Fps144", "--fps 144"})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });
