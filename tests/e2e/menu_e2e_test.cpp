// The menu as a player meets it, headless: the real engine and services with
// the menu and showroom scenes from content, driven only with taps (a pointer
// down and up on a control), keys and gamepad buttons; and whole runs of the
// real binary for the automated campaign.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/in_process_game.h"
#include "e2e/run_game.h"
#include "ads/google_ad_mob_controller.h"
#include "audio/sound_manager.h"
#include "flow/gpu_level_checker.h"
#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/app/services.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/prefs_store.h"
#include "platform/input/controls.h"
#include "platform/ui/button.h"
#include "platform/ui/control_hint.h"
#include "platform/ui/controls_panel.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_service.h"
#include "dev/auto_driver.h"
#include "play/game_action_manager.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/owned_vehicles.h"

namespace fs = std::filesystem;
using sky::GameObject;
using sky::Input;
using sky::KeyCode;
using sky::PrefsStore;

namespace {

// The process id keeps test processes running side by side apart, and the counter keeps calls
// within one process apart. The folder is removed first because an earlier process with the same
// id may have left one behind. The caller owns the folder and deletes it.
fs::path FreshDataDir() {
  static int n = 0;
  fs::path d = fs::temp_directory_path() / ("skyramp-menu-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Each test gets its own data folder and a freshly started game. Tests usually write the store
// first and then call LoadMenu, so the menu finds the prepared values when it comes up. Menu() and
// Showroom() look up the current instance on each call; a pointer taken from them must not be kept
// across a Restart or a scene change, since the objects behind it go with their scene.
class MenuFlow : public ::testing::Test {
 protected:
  // The quit request is static and outlives a game, so it is cleared here; otherwise the test that
  // quits through the exit window would leave it set for the next one. If Open fails its
  // assertion, that only leaves Open, but gtest then skips the test body because SetUp recorded a
  // fatal failure.
  void SetUp() override {
    data_ = FreshDataDir();
    sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
    sky::Application::SetHeadless(true);
    sky::Application::ResetQuit();
    Open();
  }
  // The game is closed before its folder is deleted, because the store and the analytics stay open
  // on that folder until Stop closes them. Stop returns at once when no engine exists, so closing
  // twice does no harm.
  void TearDown() override {
    Close();
    sky::Assets::ClearCache();
    fs::remove_all(data_);
  }
  // The engine belongs to game_; engine_ only borrows it. Close therefore sets the pointer to null
  // as soon as Stop has destroyed the engine, and each Open fetches it again.
  void Open() {
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err)) << err;
    engine_ = game_.engine();
  }
  void Close() {
    game_.Stop();
    engine_ = nullptr;
  }
  // Quits the game and starts it again on the same data folder.
  void Restart() {
    // Stop closes the preferences store and Start opens it again on the same folder, so what a
    // test reads after a restart has to come from what was saved and not from the old scene's
    // objects.
    Close();
    Open();
  }
  // The menu, with its showroom loaded and its loading overlay gone.
  void LoadMenu(bool acceptProfile = true) {
    // This has to be stored before the scene loads, since the menu shows the first-run profile
    // panel when the value is missing, and that panel would be up while the test taps. Pass false
    // to meet that panel, or to prove that a stored acceptance is enough by itself.
    if (acceptProfile) PrefsStore::SetInt(DatabaseStrings::PreProfile, 1);
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow("mainmenu_scene1", sky::LoadSceneMode::Single, &err)) << err;
    ASSERT_TRUE(engine_->loadErrors.empty()) << engine_->loadErrors.front();
    // LoadSceneNow returns before the showroom is ready, so the predicate allows for Showroom()
    // still being null. The second wait matters to every later Tap: the loading overlay has to be
    // gone before the controls are used. Load errors are checked again at the end to catch those
    // raised during these frames.
    ASSERT_TRUE(RunUntil([] { return Showroom() && Showroom()->IsCarAvailable(); }, 3));
    ASSERT_TRUE(RunUntil([] { return !Active(Menu()->Loading.get()); }, 8));
    EXPECT_TRUE(engine_->loadErrors.empty()) << engine_->loadErrors.front();
  }
  void Frame() { engine_->Frame(1.0f / 60.0f); }
  // The condition is tested before each frame and once more after the last, so a condition that
  // already holds costs no frame, and one that comes true on the final frame still counts. The
  // limit is game time, not wall time: 3 seconds are at most 180 frames, however fast they run.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void RunFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  static GameMainMenuManager* Menu() { return GameMainMenuManager::instance.get(); }
  static CarSelectionScene* Showroom() { return CarSelectionScene::Insatnce(); }
  // The first segment names a root object and the rest is a path below it:
  // "MenuCanvas/TopBar/Back" looks up the root MenuCanvas and then TopBar/Back under its
  // transform. A path with no slash gives the root itself. A missing object gives null, which
  // Active, Interactable and TextOf accept.
  static GameObject* At(const std::string& path) {
    size_t slash = path.find('/');
    GameObject* r = GameObject::Find(path.substr(0, slash));
    if (!r || slash == std::string::npos) return r;
    sky::Transform* t = r->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }
  static bool Active(GameObject* g) { return g && g->activeInHierarchy(); }
  // Reads the control's own flag, not whether it is on screen, so a button in a closed window can
  // be checked too. A missing object or one without a Selectable also gives false.
  static bool Interactable(const std::string& path) {
    auto* s = At(path) ? At(path)->GetComponent<sky::Selectable>() : nullptr;
    return s && s->interactable;
  }
  // A missing text comes back as a marker holding the path, so a failed comparison names the
  // control that was not found and nothing dereferences null.
  static std::string TextOf(const std::string& path) {
    auto* t = At(path) ? At(path)->GetComponent<sky::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }
  // A finger tap on the middle of a control, as a player makes it.
  void Tap(const std::string& path) {
    // A hidden or missing control fails here with its path. The press goes in as a screen
    // position, not as a call on the button, so the UI has to find the control under the pointer
    // itself. Down and up are both queued before any frame runs; the 0.1 s afterwards, 6 frames,
    // lets the click and what follows from it take effect.
    GameObject* g = At(path);
    ASSERT_TRUE(Active(g)) << path;
    sky::Vec2 c = g->GetComponent<sky::RectTransform>()->screenRect().center();
    Input::SimulatePointerDown(0, c);
    Input::SimulatePointerUp(0, c);
    RunFor(0.1f);
  }
  // Press and release get a frame each, so the game sees the key go down in one frame and up in
  // the next. With both in the same frame, code that looks at the held state could miss the key.
  // Pad does the same for gamepad buttons.
  void Key(KeyCode k) {
    Input::SimulateKeyDown(k);
    Frame();
    Input::SimulateKeyUp(k);
    Frame();
  }
  void Pad(sky::GamepadButton b) {
    Input::SimulateGamepadButton(b, true);
    Frame();
    Input::SimulateGamepadButton(b, false);
    Frame();
  }
  // Dereferences Menu(), so it may only be used while the menu scene is loaded, not on the wheel
  // or in a level.
  static WindowsState State() { return Menu()->windowsState; }

  fs::path data_;
  e2e::InProcessGame game_;
  sky::Engine* engine_ = nullptr;
};

// Both prefixes end in a slash so that a control's name can be appended directly.
const std::string kMain = "MenuCanvas/MainMenu/";
const std::string kLevels = "MenuCanvas/LevelSelection/Scroller/Content/";

// ---- 1: the showroom, figures, price and purchase ----------------------------

TEST_F(MenuFlow, ShowroomShowsVehicleZeroThenBrowsesAndBuysWithExactCoinsAcrossARestart) {
  // Exactly the price of Car1, which is checked below as 3000: the purchase must go through at
  // equality and leave 0. The next test starts from 2999, one coin on the other side of that
  // limit.
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 3000);
  LoadMenu();
  ASSERT_TRUE(Showroom()->_car);
  EXPECT_EQ(Showroom()->_car->name, "Car0");
  EXPECT_TRUE(Active(At(kMain + "Play")));
  EXPECT_FALSE(Active(At(kMain + "Buy")));
  EXPECT_EQ(TextOf(kMain + "Specs/Speed/Value"), "240 km/h");  // the bars come from the car's figures
  EXPECT_EQ(TextOf(kMain + "Specs/Brake/Value"), "14 m/s\u00b2");
  EXPECT_EQ(TextOf(kMain + "Specs/Grip/Value"), "66");  // a blend: its rating alone

  Tap(kMain + "NextCar");
  ASSERT_TRUE(RunUntil([] { return Showroom()->IsCarAvailable(); }, 2));
  EXPECT_EQ(Showroom()->_car->name, "Car1");
  EXPECT_EQ(TextOf(kMain + "Specs/Speed/Value"), "265 km/h");
  EXPECT_EQ(TextOf(kMain + "Buy/Price"), "3000");
  EXPECT_TRUE(Active(At(kMain + "Buy")));
  EXPECT_FALSE(Active(At(kMain + "Play")));

  EXPECT_EQ(TextOf("MenuCanvas/TopBar/Coins/Amount"), "3000");
  Tap(kMain + "Buy");
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 0);
  // Ownership is stored under the car's own name, which is why the refused purchase in the next
  // test checks that this key does not exist at all.
  EXPECT_EQ(PrefsStore::GetInt("Car1"), 1);
  EXPECT_EQ(TextOf("MenuCanvas/TopBar/Coins/Amount"), "0");  // the bar follows the purchase at once
  EXPECT_TRUE(Active(At(kMain + "Congrates")));
  EXPECT_TRUE(Active(At(kMain + "Play")));
  // Tap has already run 0.1 s, so the message must be gone roughly 2.2 s after the purchase.
  RunFor(2.1f);
  EXPECT_FALSE(Active(At(kMain + "Congrates")));

  // After a restart the vehicle is still owned and the new balance shows.
  Restart();
  LoadMenu();
  EXPECT_EQ(TextOf("MenuCanvas/TopBar/Coins/Amount"), "0");
  Tap(kMain + "NextCar");
  ASSERT_TRUE(RunUntil([] { return Showroom()->IsCarAvailable(); }, 2));
  EXPECT_TRUE(Active(At(kMain + "Play")));
  EXPECT_FALSE(Active(At(kMain + "Buy")));
}

TEST_F(MenuFlow, OneCoinShortShowsTheMessageAndChangesNothing) {
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 2999);
  LoadMenu();
  Tap(kMain + "NextCar");
  ASSERT_TRUE(RunUntil([] { return Showroom()->IsCarAvailable(); }, 2));
  Tap(kMain + "Buy");
  EXPECT_TRUE(Active(At(kMain + "LowMoney")));
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 2999);
  EXPECT_FALSE(PrefsStore::HasKey("Car1"));
  EXPECT_TRUE(Active(At(kMain + "Buy")));
  RunFor(2.1f);
  EXPECT_FALSE(Active(At(kMain + "LowMoney")));
  Restart();
  LoadMenu();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 2999);
  EXPECT_FALSE(IsVehicleOwned(1));
}

TEST_F(MenuFlow, BrowsingLeavesNoStrayObjectsBehind) {
  LoadMenu();
  for (int i = 0; i < 6; ++i) {
    // The steps are next, next, previous, twice over, so both directions are used and the car
    // changes six times. Waiting for each car before the next tap keeps every change complete.
    Tap(kMain + (i % 3 == 2 ? "PrevCar" : "NextCar"));
    ASSERT_TRUE(RunUntil([] { return Showroom()->IsCarAvailable(); }, 2));
  }
  RunFor(0.2f);
  // One vehicle on the stand, and its revive point rides with it.
  EXPECT_EQ(Showroom()->spawnedCount(), 1u);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
  int loose = 0;
  // Only root objects are looked at: a revive point parented to its car is not a root, so any
  // found here was left behind when its car went. The comparison adds 1 for each match.
  for (GameObject* g : sky::SceneManager::GetActiveScene()->GetRootGameObjects()) loose += g->name == "RevivePoint";
  EXPECT_EQ(loose, 0);
}

// ---- 2: play flow, lock display, level start, back from the level ------------

TEST_F(MenuFlow, FirstStartLocksThenLevelOneStartsGamePlayWithTheChoicesAndHomeShowsTheBalance) {
  LoadMenu();
  Tap(kMain + "Play");
  ASSERT_EQ(State(), WindowsState::EnviornmentSelection);
  const std::string env = "MenuCanvas/EnvironmentSelection/";
  EXPECT_TRUE(Interactable(env + "Env0"));
  EXPECT_TRUE(Interactable(env + "Env1"));
  EXPECT_FALSE(Interactable(env + "Env2"));
  EXPECT_TRUE(Active(At(env + "Env2/Padlock")));
  EXPECT_FALSE(Active(At(env + "Env1/Padlock")));
  // Environment 1 is taken instead of 0 so that the stored choice can be told from a zero that
  // nobody chose. The reads further down use -1 as their default for the same reason: a key that
  // was never written fails the check.
  Tap(env + "Env1");
  ASSERT_EQ(State(), WindowsState::ModeSelection);
  EXPECT_TRUE(Interactable("MenuCanvas/ModeSelection/Mode0"));
  EXPECT_FALSE(Interactable("MenuCanvas/ModeSelection/Mode1"));
  Tap("MenuCanvas/ModeSelection/Mode0");
  ASSERT_EQ(State(), WindowsState::LevelSelection);
  EXPECT_EQ(TextOf(kLevels + "Level01/Top/Caption"), "Level 01");
  EXPECT_EQ(TextOf(kLevels + "Level01/Mode/Text"), "Career");
  EXPECT_TRUE(Interactable(kLevels + "Level01"));
  EXPECT_FALSE(Active(At(kLevels + "Level01/Lock")));
  EXPECT_TRUE(Active(At(kLevels + "Level02/Lock/Video")));
  EXPECT_FALSE(Active(At(kLevels + "Level02/Lock/Padlock")));
  EXPECT_TRUE(Active(At(kLevels + "Level03/Lock/Padlock")));
  EXPECT_FALSE(Interactable(kLevels + "Level03"));

  // The locked next level with no ad controller: its marker is dimmed and nothing happens.
  EXPECT_LT(At(kLevels + "Level02/Lock/Video")->GetComponent<sky::Image>()->color.a, 1.0f);
  Tap(kLevels + "Level02");
  // The default of 1 makes this hold whether the count is stored or still absent; what matters is
  // that the tap did not raise it.
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1), 1);

  Tap(kLevels + "Level01");
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, -1), 0);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, -1), 1);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedMode, -1), 0);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedCar, -1), 0);
  EXPECT_TRUE(Active(Menu()->Loading.get()));
  EXPECT_FALSE(Showroom()->_car);  // taken off the stand
  // The clock starts after Tap has already run its 0.1 s, and the tolerance of 0.3 s takes that
  // in. The level counts as started only when its action manager exists and the menu is gone.
  double started = sky::Time::time();
  ASSERT_TRUE(RunUntil([] { return GameActionManager::instance && !Menu(); }, 7));
  EXPECT_NEAR(sky::Time::time() - started, 5.0, 0.3);
  bool logged = false;
  for (auto& [n, t] : sky::Analytics::Events()) logged |= n == "Select_Level__MODE0_ENV1_Level0";
  EXPECT_TRUE(logged);

  AutoDriver::engaged = true;
  // The limit is 150 s of game time, 9000 frames. The win panel is looked up through the manager
  // in each test of the condition, because the manager may be missing between frames.
  ASSERT_TRUE(RunUntil([] { return GameActionManager::instance && Active(GameActionManager::instance->stuntWinPanel.get()); }, 150));
  int balance = PrefsStore::GetInt(DatabaseStrings::TotalCoins);
  EXPECT_GE(balance, 1500);
  AutoDriver::engaged = false;
  // The button is found through the win panel the manager refers to, so no scene path is needed.
  // The tap is made by hand here because the frames that follow it are the ones the fade check
  // counts.
  GameObject* home = GameActionManager::instance->stuntWinPanel->transform()->Find("Home")->gameObject();
  sky::Vec2 c = home->GetComponent<sky::RectTransform>()->screenRect().center();
  Input::SimulatePointerDown(0, c);
  Input::SimulatePointerUp(0, c);
  // Home goes through black: the level is still there, fading out.
  RunFor(1.2f);
  ASSERT_NE(GameActionManager::instance, nullptr);
  EXPECT_GT(At("SceneFade/Fade")->GetComponent<sky::Image>()->color.a, 0.2f);
  ASSERT_TRUE(RunUntil([] { return Menu() && Showroom() && Showroom()->IsCarAvailable(); }, 5));
  RunFor(0.2f);
  EXPECT_EQ(TextOf("MenuCanvas/TopBar/Coins/Amount"), std::to_string(balance));
  // The unlock count lags one win behind: Level 02 still carries the video.
  RunFor(6.5f);
  Tap(kMain + "Play");
  Tap("MenuCanvas/EnvironmentSelection/Env0");
  Tap("MenuCanvas/ModeSelection/Mode0");
  EXPECT_TRUE(Active(At(kLevels + "Level02/Lock/Video")));
}

TEST_F(MenuFlow, AllLevelsOpenLeavesTheLastOnePlayable) {
  PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, 35);  // beyond the 20 buttons
  LoadMenu();
  // Loading the menu brings the count down to the number of buttons and writes it back: 35 becomes
  // 20 in the store as well as in levelsLockState.
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState), 20);
  EXPECT_EQ(Menu()->levelsLockState, 20);
  EXPECT_FALSE(Active(At(kLevels + "Level20/Lock")));
  EXPECT_TRUE(At(kLevels + "Level20")->GetComponent<sky::Button>()->interactable);
  // Levels are counted from 0 in code and from 1 on the buttons, so 19 is Level20, the last one.
  Menu()->levelSelection(19);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel), 19);
  EXPECT_EQ(GameMainMenuManager::levelNum, 19);
  // Stored 0 or below is repaired to 1.
  PrefsStore::SetInt(DatabaseStrings::ModeStuntUnlockState, -4);
  // The selected mode decides which of the unlock counts LevelsInitilize works on, so it must be
  // set before the call; mode 1 goes with the stunt count, and -4 there becomes 1.
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, 1);
  Menu()->LevelsInitilize();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeStuntUnlockState), 1);
}

TEST_F(MenuFlow, RewardedUnlockRaisesTheCountByOneAndMovesTheMarker) {
  LoadMenu();
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, 0);
  // The reward handler is called directly, so no ad has to be shown. It raises the count of the
  // stored mode, here the career, from its starting 1 to 2.
  Menu()->LevelAddReward(Reward{});
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState), 2);
  EXPECT_TRUE(Interactable(kLevels + "Level02"));
  // The level window has not been opened in this test, so activeSelf is used: it tells each
  // marker's own switch regardless of whether its parents are active.
  EXPECT_FALSE(At(kLevels + "Level02/Lock")->activeSelf());
  EXPECT_TRUE(At(kLevels + "Level03/Lock/Video")->activeSelf());
  EXPECT_FALSE(At(kLevels + "Level03/Lock/Padlock")->activeSelf());
}

// ---- 3 and 5: Back, Escape, the gamepad and the exit window --------------------

TEST_F(MenuFlow, BackEscapeAndPadBWalkTheStackDownToTheExitWindowAndYesQuits) {
  LoadMenu();
  Tap(kMain + "Play");
  Tap("MenuCanvas/EnvironmentSelection/Env0");
  Tap("MenuCanvas/ModeSelection/Mode0");
  ASSERT_EQ(State(), WindowsState::LevelSelection);
  EXPECT_TRUE(Active(Menu()->smartBanner.get()));
  // Each step down uses a different way back: Escape from levels to modes, the pad's East button
  // from modes to environments, and the Back button from there to the main menu.
  Key(KeyCode::Escape);
  EXPECT_EQ(State(), WindowsState::ModeSelection);
  Pad(sky::GamepadButton::East);
  EXPECT_EQ(State(), WindowsState::EnviornmentSelection);
  Tap("MenuCanvas/TopBar/Back");
  EXPECT_EQ(State(), WindowsState::MainMenu);
  EXPECT_FALSE(Active(Menu()->smartBanner.get()));
  Key(KeyCode::Escape);
  EXPECT_EQ(State(), WindowsState::Exit);
  EXPECT_TRUE(Active(At("MenuCanvas/ExitPanel")));
  Key(KeyCode::Escape);
  EXPECT_EQ(State(), WindowsState::MainMenu);
  EXPECT_EQ(Menu()->windowIndex, 0);
  Key(KeyCode::Escape);  // the bottom window is never popped: exit again
  Tap("MenuCanvas/ExitPanel/Box/Yes");
  // Only the request is recorded, and the test process goes on; SetUp clears it for the next test.
  EXPECT_TRUE(sky::Application::quitRequested());
  bool logged = false;
  for (auto& [n, t] : sky::Analytics::Events()) logged |= n.rfind("GAME_EXIT", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(MenuFlow, KeyboardAloneReachesALevel) {
  LoadMenu();
  // The first arrow shows the focus; Tab walks to Play; Return presses.
  Key(KeyCode::DownArrow);
  auto* ui = engine_->FindService<sky::UIService>();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(ui->focused(), nullptr);
  // The loop is bounded so that a control the focus cannot reach ends in the failed assertion
  // below instead of an endless run. The other focus walks are bounded for the same reason.
  for (int i = 0; i < 30 && ui->focused()->gameObject()->name != "Play"; ++i) {
    Key(KeyCode::Tab);
  }
  ASSERT_EQ(ui->focused()->gameObject()->name, "Play");
  Key(KeyCode::Return);
  ASSERT_EQ(State(), WindowsState::EnviornmentSelection);
  // Focus moves onto the new window's main action; disabled environments
  // are skipped.
  EXPECT_EQ(ui->focused()->gameObject()->name, "Env0");
  for (int i = 0; i < 10 && ui->focused()->gameObject()->name != "Env1"; ++i) Key(KeyCode::Tab);
  ASSERT_EQ(ui->focused()->gameObject()->name, "Env1");
  Key(KeyCode::Return);
  ASSERT_EQ(State(), WindowsState::ModeSelection);
  Key(KeyCode::DownArrow);
  for (int i = 0; i < 10 && ui->focused()->gameObject()->name != "Mode0"; ++i) Key(KeyCode::LeftArrow);
  Key(KeyCode::Return);
  ASSERT_EQ(State(), WindowsState::LevelSelection);
  // Down the list, the banner along the bottom edge never takes the focus.
  for (int i = 0; i < 4; ++i) {
    Key(KeyCode::DownArrow);
    ASSERT_NE(ui->focused(), nullptr);
    EXPECT_NE(ui->focused()->gameObject()->transform()->root()->gameObject()->name, sky::ads::AdService::kCanvasName);
  }
  for (int i = 0; i < 40 && ui->focused()->gameObject()->name != "Level01"; ++i) Key(KeyCode::Tab);
  ASSERT_EQ(ui->focused()->gameObject()->name, "Level01");
  Key(KeyCode::Return);
  EXPECT_EQ(GameMainMenuManager::levelNum, 0);
  EXPECT_TRUE(Active(Menu()->Loading.get()));
}

// One Enter per window, the fewest the layout allows: each window's first
// Enter presses its main action, and the focus follows into the next window.
TEST_F(MenuFlow, FourEntersReachLevelOne) {
  LoadMenu();
  auto* ui = engine_->FindService<sky::UIService>();
  ASSERT_NE(ui, nullptr);
  // Each row is what one Enter must lead to, and the focus it names is what the next Enter
  // presses. The fourth Enter stands outside the table because it starts a level and opens no
  // further window.
  const struct {
    WindowsState opens;
    const char* focus;  // where the focus then stands
  } steps[] = {{WindowsState::EnviornmentSelection, "Env0"},
               {WindowsState::ModeSelection, "Mode0"},
               {WindowsState::LevelSelection, "Level01"}};
  for (const auto& s : steps) {
    Key(KeyCode::Return);
    ASSERT_EQ(State(), s.opens);
    ASSERT_NE(ui->focused(), nullptr);
    EXPECT_EQ(ui->focused()->gameObject()->name, s.focus);
    EXPECT_TRUE(ui->focusVisible());
  }
  Key(KeyCode::Return);
  EXPECT_EQ(GameMainMenuManager::levelNum, 0);
  EXPECT_TRUE(Active(Menu()->Loading.get()));
}

TEST_F(MenuFlow, EscapeOnTheProfilePanelClosesItAndNothingBehind) {
  LoadMenu();
  Tap(kMain + "Profile");
  ASSERT_TRUE(Active(At("ProfileCanvas/PostGameProfile")));
  Key(KeyCode::Escape);
  EXPECT_FALSE(Active(At("ProfileCanvas/PostGameProfile")));
  // An Escape that also reached the menu would have opened the exit window, as it does from the
  // main menu in the stack test.
  EXPECT_EQ(State(), WindowsState::MainMenu);
  EXPECT_FALSE(Active(At("MenuCanvas/ExitPanel")));
}

// Each car turns slowly on its stand, the deck with it.
TEST_F(MenuFlow, TheShowroomStandTurnsTheCarSlowly) {
  LoadMenu();
  sky::Transform* car = Showroom()->_car->transform();
  sky::Transform* deck = Showroom()->turntable.get();
  ASSERT_NE(deck, nullptr);
  sky::Quat car0 = car->rotation(), deck0 = deck->rotation();
  RunFor(1.0f);
  // The inverse of the first rotation times the present one is the turn made in between. It was
  // made in one second, so its angle in degrees is the speed in degrees per second and can be
  // compared with turntableSpeed directly.
  float turned = glm::degrees(glm::angle(glm::inverse(car0) * car->rotation()));
  EXPECT_NEAR(turned, Showroom()->turntableSpeed, 0.5f);
  EXPECT_GT(Showroom()->turntableSpeed, 0.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(deck0) * deck->rotation())), turned, 0.01f);
  EXPECT_LT(glm::length(car->position() - deck->position() - sky::Vec3(0, 0.45f, 0)), 0.2f);  // in place
}

// The optional extras (the showroom's sparkles, the highlight on the level to
// play) follow the graphics level down and back up, whether the machine or
// the player lowered it.
TEST_F(MenuFlow, ShowroomSparklesAndHighlightsObeyTheGraphicsLevel) {
  LoadMenu();
  sky::GameObject* sparkles = At("Sparkles");
  ASSERT_NE(sparkles, nullptr);
  auto* top = Menu()->levelsButtons[0]->GetComponent<sky::Image>();
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(Menu()->envImageMaterial);
  EXPECT_TRUE(Active(sparkles));
  EXPECT_EQ(top->material, Menu()->envImageMaterial);
  // Two separate switches, the level found for the machine and the one set by the player. Each
  // pass ends by putting its own switch back to high, so the second pass shows that the player's
  // setting is enough alone.
  const std::function<void(bool)> lowers[] = {
      [](bool low) { GPULevelChecker::graphicLevelGPUBased = low ? GPULevelChecker::GraphicLevelGPUBased::Low
                                                                 : GPULevelChecker::GraphicLevelGPUBased::High; },
      [](bool low) { sky::QualitySettings::SetQualityLevel(low ? 0 : 2); },
  };
  for (const auto& lower : lowers) {
    lower(true);
    Frame();
    EXPECT_FALSE(Active(sparkles));
    EXPECT_EQ(top->material, nullptr);
    lower(false);
    Frame();
    EXPECT_TRUE(Active(sparkles));
    EXPECT_EQ(top->material, Menu()->envImageMaterial);
  }
}

// The key hints along the bottom edge sit clear of every button, whatever
// the window's shape (the SELECT hint used to touch DAILY SPIN).
TEST_F(MenuFlow, KeyHintsTouchNoButton) {
  LoadMenu();
  auto* ui = engine_->FindService<sky::UIService>();
  ASSERT_NE(ui, nullptr);
  // The test measures the list of drawn items, and a headless run has no window to draw them in.
  ui->SetDrawWithoutWindow(true);
  const sky::Vec2 sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2400, 1080}};
  for (sky::Vec2 size : sizes) {
    sky::Screen::SetResolution(static_cast<int>(size.x), static_cast<int>(size.y), false);
    Frame();
    std::vector<const sky::UIDrawnItem*> hints, buttons;
    for (const sky::UIDrawnItem& it : ui->drawn()) {
      GameObject* g = it.graphic ? it.graphic->gameObject() : nullptr;
      if (!g) continue;
      // A hint is measured by its ink, the area its letters really cover, since its rectangle may
      // be larger than the text; a button counts with its whole rectangle. The pointers lead into
      // the drawn list, so they are collected anew after each resize and used before the next
      // frame.
      if (it.kind == "Text" && it.ink.width > 0 && g->GetComponent<sky::ControlHint>()) hints.push_back(&it);
      if (it.kind == "Image" && g->GetComponent<sky::Button>()) buttons.push_back(&it);
    }
    ASSERT_FALSE(hints.empty());
    for (const sky::UIDrawnItem* h : hints)
      for (const sky::UIDrawnItem* b : buttons) {
        const sky::Rect &a = h->ink, &r = b->rect;
        // Two rectangles meet only if they overlap on both axes, and a shared edge is not an
        // overlap: a hint from x 0 to 10 beside a button starting at 10 fails 10 < 10 and passes
        // the test.
        bool meet = a.x < r.x + r.width && r.x < a.x + a.width && a.y < r.y + r.height && r.y < a.y + a.height;
        EXPECT_FALSE(meet) << "'" << h->text << "' touches " << b->object << " at " << size.x << "x" << size.y;
      }
  }
  // The size is set through a static call, so it is put back here and not left at 2400x1080.
  sky::Screen::SetResolution(1280, 720, false);
}

TEST_F(MenuFlow, GamepadAloneReachesALevelAndGoesBack) {
  Input::SimulateGamepadConnected(true);
  LoadMenu();
  auto* ui = engine_->FindService<sky::UIService>();
  Pad(sky::GamepadButton::DPadDown);
  ASSERT_NE(ui->focused(), nullptr);
  for (int i = 0; i < 12 && ui->focused()->gameObject()->name != "Play"; ++i) Pad(sky::GamepadButton::DPadDown);
  ASSERT_EQ(ui->focused()->gameObject()->name, "Play");
  Pad(sky::GamepadButton::South);
  ASSERT_EQ(State(), WindowsState::EnviornmentSelection);
  Pad(sky::GamepadButton::DPadDown);
  for (int i = 0; i < 10 && ui->focused()->gameObject()->name != "Env0"; ++i) Pad(sky::GamepadButton::DPadLeft);
  Pad(sky::GamepadButton::South);
  ASSERT_EQ(State(), WindowsState::ModeSelection);
  Pad(sky::GamepadButton::East);
  EXPECT_EQ(State(), WindowsState::EnviornmentSelection);
  Pad(sky::GamepadButton::East);
  EXPECT_EQ(State(), WindowsState::MainMenu);
  Input::SimulateGamepadConnected(false);
}

// ---- 4: profile, links ----------------------------------------------------------

TEST_F(MenuFlow, FirstRunProfileNeedsConsentAndSurvivesARestart) {
  LoadMenu(false);
  const std::string pre = "ProfileCanvas/PreGameProfile/Box/";
  ASSERT_TRUE(Active(At("ProfileCanvas/PreGameProfile")));
  // One name for a player who has not given one, on the menu and in the field.
  EXPECT_EQ(TextOf(kMain + "Profile/Name"), "PLAYER");
  EXPECT_EQ(At(pre + "Name")->GetComponent<sky::InputField>()->text, "PLAYER");
  EXPECT_FALSE(Interactable(pre + "Accept"));
  // Escape while typing the name belongs to the field, not to Back.
  Tap(pre + "Name");
  ASSERT_TRUE(At(pre + "Name")->GetComponent<sky::InputField>()->isFocused());
  Key(KeyCode::Escape);
  EXPECT_EQ(State(), WindowsState::MainMenu);
  Frame();
  // 28 characters against a limit of 16: the stored name is the first 16, "Speedy Mc Rampfa".
  At(pre + "Name")->GetComponent<sky::InputField>()->SetText("Speedy Mc Rampface The Third");  // over the limit
  // Two steps on from avatar 0 give the index 2 that is checked after Accept.
  Tap(pre + "Next");
  Tap(pre + "Next");
  Tap(pre + "Consent");
  EXPECT_TRUE(Interactable(pre + "Accept"));
  Tap(pre + "Accept");
  EXPECT_FALSE(Active(At("ProfileCanvas/PreGameProfile")));
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::PreProfile), 1);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::AvatarIndex), 2);
  std::string name = PrefsStore::GetString(DatabaseStrings::PlayerName);
  EXPECT_LE(name.size(), 16u);
  EXPECT_EQ(name, std::string("Speedy Mc Rampface The Third").substr(0, 16));

  // The profile panel: a flag and another avatar.
  Tap(kMain + "Profile");
  const std::string post = "ProfileCanvas/PostGameProfile/Box/";
  ASSERT_TRUE(Active(At("ProfileCanvas/PostGameProfile")));
  Tap(post + "Flags/Flag2");
  EXPECT_EQ(TextOf(post + "Country"), "Japan");
  Tap(post + "Avatars/Avatar3");
  Tap(post + "Accept");
  Restart();
  // False matters here: true would write the acceptance itself, and the panel staying closed would
  // prove nothing about what was saved.
  LoadMenu(false);
  EXPECT_FALSE(Active(At("ProfileCanvas/PreGameProfile")));
  EXPECT_EQ(TextOf(kMain + "Profile/Name"), name);
  EXPECT_EQ(Menu()->avatarIndex, 3);
  EXPECT_EQ(Menu()->flagIndex, 2);
  EXPECT_EQ(PrefsStore::GetString(DatabaseStrings::CountryName), "Japan");
}

TEST_F(MenuFlow, StoredIndicesOutsideTheListsAreClamped) {
  PrefsStore::SetInt(DatabaseStrings::SelectedCar, 99);
  PrefsStore::SetInt(DatabaseStrings::AvatarIndex, 40);
  PrefsStore::SetInt(DatabaseStrings::FlagIndex, -3);
  PrefsStore::SetString(DatabaseStrings::PlayerName, std::string(300, 'x'));
  LoadMenu();
  EXPECT_EQ(GameMainMenuManager::carNum, 7);  // the last of the eight
  EXPECT_EQ(Showroom()->_car->name, "Car7");
  // The lists treat a bad index differently: car 99 goes to the last car, while avatar 40 and flag
  // -3 both go to 0.
  EXPECT_EQ(Menu()->avatarIndex, 0);
  EXPECT_EQ(Menu()->flagIndex, 0);
  EXPECT_EQ(TextOf(kMain + "Profile/Name").size(), 16u);
}

TEST_F(MenuFlow, TopBarLinksOpenTheConfiguredPagesAndSettingsReachTheMusic) {
  LoadMenu();
  // The list of opened pages is static and may already hold entries, so the three new ones are
  // found by their offset from the earlier size, in the order of the taps.
  size_t before = sky::Application::openedURLs().size();
  Tap("MenuCanvas/TopBar/RateUs");
  Tap("MenuCanvas/TopBar/MoreApps");
  Tap("MenuCanvas/TopBar/Privacy");
  const auto& urls = sky::Application::openedURLs();
  ASSERT_EQ(urls.size(), before + 3);
  EXPECT_EQ(urls[before], Menu()->rateUsURL);
  EXPECT_EQ(urls[before + 1], Menu()->moreAppsURL);
  EXPECT_EQ(urls[before + 2], Menu()->privacyURL);

  SoundManager* sm = Menu()->soundManager.get();
  ASSERT_NE(sm, nullptr);
  EXPECT_NEAR(sm->mainMenuAudioSource->volume(), 0.3f, 1e-5f);
  EXPECT_TRUE(sm->mainMenuAudioSource->isPlaying());
  EXPECT_FALSE(sm->gamePlayAudioSource->isPlaying());
  Tap("MenuCanvas/TopBar/Settings");
  ASSERT_EQ(State(), WindowsState::SettingPanel);
  Tap("MenuCanvas/SettingPanel/Box/Music/Plus");
  // One press of Plus takes the music from 0.30 to 0.36, and it is heard at once, before Done
  // closes the window.
  EXPECT_NEAR(sm->mainMenuAudioSource->volume(), 0.36f, 1e-4f);
  Tap("MenuCanvas/SettingPanel/Box/Done");
  EXPECT_EQ(State(), WindowsState::MainMenu);
  EXPECT_FALSE(Menu()->isSettingOn);
}

TEST_F(MenuFlow, SettingsOpenTheControlsPageAndTheKeyBeingBoundDoesNothingElse) {
  using sky::Controls;
  using sky::InputAction;
  using sky::InputBinding;
  LoadMenu();
  EXPECT_EQ(TextOf("MenuCanvas/Hints/Select").rfind("SELECT [", 0), 0u) << TextOf("MenuCanvas/Hints/Select");
  Tap("MenuCanvas/TopBar/Settings");
  ASSERT_EQ(State(), WindowsState::SettingPanel);
  Tap("MenuCanvas/SettingPanel/Box/Controls");
  const std::string page = "MenuCanvas/SettingPanel/Controls";
  ASSERT_TRUE(Active(At(page)));
  auto* controls = At(page)->GetComponent<sky::ControlsPanel>();
  auto* ui = engine_->FindService<sky::UIService>();
  ASSERT_TRUE(controls && ui);

  // A menu key bound to a slot binds it and moves nothing.
  Tap(page + "/Gas/Slot1");
  ASSERT_TRUE(controls->listening());
  sky::Selectable* focus = ui->focused();
  // The right arrow normally moves the focus. Comparing the focused control before and after shows
  // that the key went to the listening slot alone.
  ASSERT_NE(focus, nullptr);
  Key(KeyCode::RightArrow);
  EXPECT_FALSE(controls->listening());
  EXPECT_EQ(Controls::Get(InputAction::Gas)[1], InputBinding::Key(KeyCode::RightArrow));
  EXPECT_EQ(ui->focused(), focus);
  // Escape while a slot listens cancels the listening only: no Back.
  Tap(page + "/Gas/Slot0");
  ASSERT_TRUE(controls->listening());
  Key(KeyCode::Escape);
  EXPECT_FALSE(controls->listening());
  EXPECT_EQ(Controls::Get(InputAction::Gas)[0], InputBinding::Key(KeyCode::W));
  EXPECT_EQ(State(), WindowsState::SettingPanel);
  EXPECT_TRUE(Active(At(page)));
  // With nothing listening Escape is the menu's Back again; the page goes with its window.
  Key(KeyCode::Escape);
  EXPECT_EQ(State(), WindowsState::MainMenu);
  EXPECT_FALSE(Active(At(page)));
  // Bindings are changed through static calls, so the new Gas key is undone here before another
  // test uses the controls.
  Controls::ResetToDefaults();
}

TEST_F(MenuFlow, TheDailySpinIsATapAwayThroughAFadeAndBackThroughTheHop) {
  LoadMenu();
  auto* fade = At("FadeCanvas/Fade")->GetComponent<sky::Image>();
  ASSERT_NE(fade, nullptr);
  EXPECT_LT(fade->color.a, 0.01f);
  double tapped = sky::Time::time();
  Tap(kMain + "Spin");
  // Only the tap's own 6 frames have run, so the fade is just under way and the menu must still
  // exist; the wheel follows about a second after the tap.
  EXPECT_GT(fade->color.a, 0.05f);  // going to black, still the menu
  EXPECT_NE(Menu(), nullptr);
  ASSERT_TRUE(RunUntil([] { return sky::SceneManager::GetActiveScene()->name() == "SpinWheel"; }, 1.5f));
  EXPECT_NEAR(sky::Time::time() - tapped, 1.0, 0.1);
  RunFor(1.2f);
  Tap("Canvas/BackButton");
  ASSERT_TRUE(RunUntil([] { return Menu() != nullptr; }, 5));
  EXPECT_EQ(sky::SceneManager::GetActiveScene()->name(), "mainmenu_scene1");
  // The menu's own back keys leave the wheel too.
  for (KeyCode k : {KeyCode::Escape, KeyCode::Backspace}) {
    SCOPED_TRACE(static_cast<int>(k));
    // The hop loads the menu afresh each time, so the waits LoadMenu makes are repeated before the
    // next tap.
    ASSERT_TRUE(RunUntil([] { return Showroom() && Showroom()->IsCarAvailable(); }, 3));
    RunFor(0.2f);
    ASSERT_TRUE(RunUntil([] { return !Active(Menu()->Loading.get()); }, 8));
    Tap(kMain + "Spin");
    ASSERT_TRUE(RunUntil([] { return sky::SceneManager::GetActiveScene()->name() == "SpinWheel"; }, 1.5f));
    RunFor(1.2f);
    Key(k);
    ASSERT_TRUE(RunUntil([] { return Menu() != nullptr; }, 5));
  }
}

TEST_F(MenuFlow, TheHopLeadsToTheMenu) {
  std::string err;
  ASSERT_TRUE(engine_->LoadSceneNow("mainmenu_scene", sky::LoadSceneMode::Single, &err)) << err;
  // Together with the wait below this brackets the hop: the menu must not be there after 2.5 s and
  // must be there by 4 s.
  RunFor(2.5f);
  EXPECT_EQ(Menu(), nullptr);
  ASSERT_TRUE(RunUntil([] { return Menu() != nullptr; }, 1.5f));
  EXPECT_EQ(sky::SceneManager::GetSceneAt(0)->name(), "mainmenu_scene1");
}

// ---- 6: the automated campaign through the real binary ----------------------------

using BinaryRun = e2e::RunResult;

BinaryRun RunBinary(const fs::path& data, const std::string& args) { return e2e::RunGameIn(data, args); }

TEST(Campaign, SixCareerLevelsThroughTheMenusMatchTheStore) {
  fs::path data = FreshDataDir();
  // The binary runs in its own process on this folder. The test opens the store only after that
  // run has ended, so it reads what the run saved.
  BinaryRun r = RunBinary(data, "--autopilot --campaign 6");
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream in(r.output);
  std::string line, last;
  int results = 0;
  while (std::getline(in, line)) {
    if (line.rfind("result: win ", 0) == 0) ++results;
    // The summary is the last line that is not empty, so a trailing blank line does not hide it.
    if (!line.empty()) last = line;
  }
  EXPECT_EQ(results, 6) << r.output;
  // Level 01 won (the count lags: still 1), Next, Level 02 won: it is open.
  EXPECT_NE(r.output.find(" level=1 unlocked=1\n"), std::string::npos) << r.output;
  // The line break in the pattern ends the number: without it, unlocked=2 would also be found in
  // unlocked=20.
  EXPECT_NE(r.output.find(" level=2 unlocked=2\n"), std::string::npos) << r.output;
  // The figures printed are the store's.
  PrefsStore::Open(data.string());
  int vehicles = OwnedVehicleCount(10);
  char want[256];
  // The expected summary is built from the store and then compared with the whole line, so a wrong
  // coin, vehicle or unlock figure fails as surely as a wrong count of wins.
  std::snprintf(want, sizeof want, "campaign: levels=6 wins=6 coins=%d vehicles=%d unlocked=%d,%d,%d",
                PrefsStore::GetInt(DatabaseStrings::TotalCoins), vehicles,
                PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1),
                PrefsStore::GetInt(DatabaseStrings::ModeStuntUnlockState, 1),
                PrefsStore::GetInt(DatabaseStrings::ModeMegaRampUnlockState, 1));
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::PreProfile), 1);  // it went through the first-run panel
  PrefsStore::Close();
  EXPECT_EQ(last, want);
  EXPECT_EQ(vehicles, 2);  // the second vehicle was bought on the way
  fs::remove_all(data);
}

// A player who buys the next car when the coins allow is never locked out:
// sixty levels through the menus, no level lost twice in a row, the cars
// bought on the way, the whole career opened. (Optimised build only: about
// ten seconds of one core.)
TEST(Campaign, SixtyLevelsBuyCarsOnTheWayAndNeverLoseTwiceInARow) {
  fs::path data = FreshDataDir();
  BinaryRun r = RunBinary(data, "--autopilot --campaign 60");
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream in(r.output);
  std::string line;
  int results = 0, lostInARow = 0, worst = 0;
  while (std::getline(in, line)) {
    if (line.rfind("result: ", 0) != 0) continue;
    ++results;
    // A win sets the streak back to 0 and any other result, a timeout included, adds 1. Win, lost,
    // win, lost, lost gives streaks of 0, 1, 0, 1, 2, so worst is 2 and the check below fails;
    // single losses pass.
    lostInARow = line.rfind("result: win ", 0) == 0 ? 0 : lostInARow + 1;
    worst = std::max(worst, lostInARow);
  }
  EXPECT_EQ(results, 60) << r.output;
  EXPECT_LT(worst, 2) << r.output;
  PrefsStore::Open(data.string());
  int vehicles = OwnedVehicleCount(10);
  int career = PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1);
  PrefsStore::Close();
  EXPECT_GE(vehicles, 4) << "cars were not bought on the way";
  EXPECT_GE(career, 20) << "the career did not open to its end";
  fs::remove_all(data);
}

TEST(Campaign, ChoiceOptionsStillStartTheLevelDirectly) {
  fs::path data = FreshDataDir();
  BinaryRun r = RunBinary(data, "--mode 0 --seconds 3");
  // Giving a mode skips the menu, and the exit status then reflects the level's result. The second
  // run, on the same folder but without a mode, stays in the menu, where reaching the time limit
  // is a normal end with status 0.
  EXPECT_EQ(r.status, 1) << r.output;  // a level run that ends at the limit is a timeout
  EXPECT_NE(r.output.find("result: timeout seconds=3.0"), std::string::npos) << r.output;
  BinaryRun menu = RunBinary(data, "--seconds 3");
  EXPECT_EQ(menu.status, 0) << menu.output;  // outside a level: no result line
  EXPECT_EQ(menu.output.find("result:"), std::string::npos) << menu.output;
  fs::remove_all(data);
}

}  // namespace
