// The in-level flow on the scene's own objects: win rules, pause and resume,
// failure, restart and the analytics milestones.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "audio/settings.h"
#include "play/game_action_manager.h"
#include "play/panel_behaviours_handler.h"
#include "play/play_fixture.h"

using sky::PrefsStore;

namespace {

// Runs the level manager inside a loaded GamePlay scene and calls its methods directly, without
// clicking any buttons. Results are read from the stored preferences, the panels' active state,
// the time scale, the listener volume and the analytics log. SetUp loads the scene, steps once and
// takes the manager from its static instance. That raw pointer belongs to the loaded scene, so
// after a reload it must be fetched again, as FreshScene does. The log is judged by its tail:
// eventsBefore marks where the test began, and NewEvents returns what came after.
class GameActionManagerTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    LoadGamePlay();
    Step();
    gam = GameActionManager::instance.get();
    ASSERT_NE(gam, nullptr);
    eventsBefore = sky::Analytics::Events().size();
  }
  // Keeps the event names and drops the second half of each pair. FreshScene leaves eventsBefore
  // alone, so events from several scenes in one test add up in one list.
  std::vector<std::string> NewEvents() {
    std::vector<std::string> out;
    auto all = sky::Analytics::Events();
    for (size_t i = eventsBefore; i < all.size(); ++i) out.push_back(all[i].first);
    return out;
  }
  static std::string TextOf(const sky::Ref<sky::Text>& t) { return t ? t->text : "<none>"; }
  // Replaces the scene in the middle of a test and points gam at the new manager. Preferences the
  // new scene should start with must be stored before this call.
  void FreshScene() {
    LoadGamePlay();
    Step();
    gam = GameActionManager::instance.get();
    ASSERT_NE(gam, nullptr);
  }
  GameActionManager* gam = nullptr;
  size_t eventsBefore = 0;
};

// The first five fields are the state before the win and the rest the state expected after it. The
// payment is 1500 plus the coins picked up, so 7 picked coins pay 1507.
struct WinCase {
  int mode, level, unlock, coins, picked;
  const char* unlockKey;
  int unlockAfter, levelAfter;
  bool goMenu;
  int paid;
};

constexpr int kAbsent = INT_MIN;  // the unlock count is not in the store at all

// The unlock count ends as the larger of its old value and the won level plus one: level 5 with a
// count of 2 gives 6, not 3. The selected level moves up by one only below 20; from 20 on it stays
// and GoMainMenu is set. Modes 2 and 4 share one unlock key.
TEST_F(GameActionManagerTest, LevelCompletedUnlocksAdvancesAndPays) {
  const WinCase cases[] = {
      // the won level at the count raises it; below it leaves it
      {0, 3, 3, 0, 0, "unlockstatus", 4, 4, false, 1500},
      {0, 2, 3, 100, 7, "unlockstatus", 3, 3, false, 1507},
      {1, 0, 1, 0, 0, "unlockstatus_stunt", 1, 1, false, 1500},
      {4, 5, 2, 10, 1, "unlockstatus_megaramp", 6, 6, false, 1501},
      {0, 19, 19, 0, 0, "unlockstatus", 20, 20, false, 1500},
      {0, 20, 21, 0, 0, "unlockstatus", 21, 20, true, 1500},  // stays at 20, back to the menu next
      {0, 25, 5, 0, 0, "unlockstatus", 26, 25, true, 1500},
      // a count at the int limit stays there instead of wrapping round
      {0, INT_MAX, INT_MAX, 0, 0, "unlockstatus", INT_MAX, INT_MAX, true, 1500},
      // no count stored reads as one open level: a win on level 0 leaves it so, on level 1 opens 2
      {0, 0, kAbsent, 0, 0, "unlockstatus", 1, 1, false, 1500},
      {2, 1, kAbsent, 0, 0, "unlockstatus_megaramp", 2, 2, false, 1500},
  };
  for (const WinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
    // Clears what the previous row stored; several rows use the same unlock key and would
    // otherwise inherit its count.
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, c.mode);
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, c.level);
    // After DeleteAll, skipping this write leaves the key missing, so the row tests the fallback
    // count of one and not a stored number.
    if (c.unlock != kAbsent) PrefsStore::SetInt(c.unlockKey, c.unlock);
    PrefsStore::SetInt(DatabaseStrings::TotalCoins, c.coins);
    FreshScene();  // a level is won once per scene
    // Set after the reload because the picked coins live on the manager, and FreshScene has just
    // brought a new one.
    gam->gameCoins = c.picked;
    gam->LevelCompleted();
    EXPECT_EQ(PrefsStore::GetInt(c.unlockKey, 1), c.unlockAfter);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0), c.levelAfter);
    EXPECT_EQ(gam->GoMainMenu, c.goMenu);
    EXPECT_EQ(gam->randomCoin, c.paid);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), c.coins + c.paid);
    EXPECT_EQ(TextOf(gam->stuntWinLevelScoreText), std::to_string(c.paid));
    EXPECT_EQ(TextOf(gam->stuntWinTotalCoinsText), std::to_string(c.coins + c.paid));
  }
}

TEST_F(GameActionManagerTest, WinHidesTheHudAndOpensTheWinPanelFourGameSecondsLater) {
  // Switched on by hand so that finding it off afterwards shows that the win hid it.
  gam->Ui_Canves->SetActive(true);
  sky::Time::SetTimeScale(0.3f);  // the finish has already slowed time
  gam->LevelCompleted();
  EXPECT_FALSE(gam->Ui_Canves->activeSelf());
  RunFor(13.0f);  // 3.9 s of game time
  EXPECT_FALSE(gam->stuntWinPanel->activeSelf());
  // Brings the total to 13.5 s, which at a scale of 0.3 is 4.05 s of game time, just past the
  // four-second delay.
  RunFor(0.5f);
  EXPECT_TRUE(gam->stuntWinPanel->activeSelf());
  // The win panel's handler froze time when it opened.
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);
}

// The first call already moves the selected level from 2 to 3. If the second were carried out, it
// would raise the unlock count to 4, pay again and log another pair of events.
TEST_F(GameActionManagerTest, ASecondWinCallPaysAndUnlocksNothing) {
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, 0);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 2);
  PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, 2);
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 10);
  gam->gameCoins = 4;
  gam->LevelCompleted();
  gam->LevelCompleted();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), 10 + 1504);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1), 3);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0), 3);
  EXPECT_EQ(NewEvents(), (std::vector<std::string>{"GAME_WIN_MODE0_ENV0_Level3", "GAME_WIN_MODE0_Level3"}));
}

// The event name is built after the level has advanced, so winning level 5 reports Level6, while
// level 20 does not advance and reports itself. Each win logs two names, one with the environment
// and one without.
TEST_F(GameActionManagerTest, WinReportsTheAdvancedLevelAndAtTwentyItsOwn) {
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, 1);
  PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, 2);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 5);
  gam->LevelCompleted();
  // Overwrites the 6 left by the first win. Mode and environment stay stored across the reload, so
  // the second pair carries the same MODE1 and ENV2.
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 20);
  FreshScene();
  gam->LevelCompleted();
  EXPECT_EQ(NewEvents(), (std::vector<std::string>{"GAME_WIN_MODE1_ENV2_Level6", "GAME_WIN_MODE1_Level6",
                                                   "GAME_WIN_MODE1_ENV2_Level20", "GAME_WIN_MODE1_Level20"}));
}

TEST_F(GameActionManagerTest, PauseFreezesAndMutesResumeRestoresTheStoredSoundVolume) {
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, 0);
  PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, 1);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 3);
  gam->Pause();
  EXPECT_EQ(gam->panelMode, 1);
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
  EXPECT_TRUE(gam->pausePannal->activeSelf());
  // Frames keep running while paused; the scale must still be zero after them, not just right
  // after the call.
  RunFor(1);
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);

  // Two steps up on the pause panel's sound control.
  auto* settings = gam->pausePannal->GetComponent<Settings>();
  // With nothing stored the volume counts as 0.5, and two steps of 0.1 give the 0.7 expected after
  // resuming.
  settings->SoundIncDec(1);
  settings->SoundIncDec(1);
  gam->resume();
  EXPECT_FALSE(gam->pausePannal->activeSelf());
  EXPECT_TRUE(gam->Vehicle_Canves->activeSelf());
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  // The panel's close set 1 first; the stored volume is what remains.
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0.7f);
  EXPECT_EQ(NewEvents(), (std::vector<std::string>{"GAME_PAUSE_MODE0_ENV1_Level3", "GAME_PAUSE_MODE0_Level3",
                                                   "GAME_RESUME_MODE0_ENV1_Level3", "GAME_RESUME_MODE0_Level3"}));
}

// The level turns anti-aliasing off; applying the stored quality (HIGH here,
// whose preset has 4x) at the start and again on resume must not turn it back on.
TEST_F(GameActionManagerTest, AntiAliasingStaysOffThroughTheQualityTheLevelApplies) {
  for (int quality : {2, 1, 0}) {
    PrefsStore::SetInt(DatabaseStrings::QualityIndex, quality);
    FreshScene();
    // Shows that the stored quality really was applied; without this, anti-aliasing could read 0
    // merely because no preset had been set.
    EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), quality);
    EXPECT_EQ(sky::QualitySettings::antiAliasing(), 0) << "quality " << quality;
    gam->Pause();
    gam->resume();
    EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), quality);
    EXPECT_EQ(sky::QualitySettings::antiAliasing(), 0) << "quality " << quality << " after resume";
  }
}

TEST_F(GameActionManagerTest, ResumeWithNothingStoredGivesHalfVolumeNotTheStartVolume) {
  gam->Pause();
  gam->resume();
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0.5f);
}

TEST_F(GameActionManagerTest, FailOpensTheFailPanelWithTheBalanceAndChargesNothing) {
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 4321);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 2);
  // Starts from an audible volume so that the zero below must come from the fail panel.
  sky::AudioListener::SetVolume(0.6f);
  gam->k_StuntLevelFail();
  EXPECT_EQ(gam->panelMode, 2);
  EXPECT_TRUE(gam->failPanal->activeSelf());
  EXPECT_EQ(TextOf(gam->failedTotalCoinsText), "4321");
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), 4321);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);  // FailPanal
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);        // PanelBehavioursHandler
  EXPECT_EQ(NewEvents(), (std::vector<std::string>{"GAME_FAIL_MODE0_ENV0_Level2", "GAME_FAIL_MODE0_Level2"}));
}

TEST_F(GameActionManagerTest, PanelModesRouteToTheirPanels) {
  gam->Vehicle_Canves->SetActive(true);
  // Mode 3 records the failure and then moves on to mode 2, which shows the panel. The two events
  // checked below are one failure's pair, so it is recorded only once on the way.
  gam->StuntLevelFail();  // 3 → fail recorded → 2
  EXPECT_EQ(gam->panelMode, 2);
  EXPECT_TRUE(gam->failPanal->activeSelf());
  EXPECT_FALSE(gam->Vehicle_Canves->activeSelf());
  EXPECT_EQ(NewEvents().size(), 2u);

  // Closes the panel and leaves a mode with no panel of its own, so the next check sees the panel
  // opened anew.
  gam->failPanal->SetActive(false);
  gam->panelMode = 0;
  gam->PanleCloseButton();  // any other value records the failure
  EXPECT_TRUE(gam->failPanal->activeSelf());

  // Opens the win panel at once with the score it is given, without the four-second wait that
  // follows LevelCompleted.
  gam->k_StuntLevelComplete(250);
  EXPECT_TRUE(gam->stuntWinPanel->activeSelf());
  EXPECT_EQ(TextOf(gam->stuntWinLevelScoreText), "250");
}

TEST_F(GameActionManagerTest, RestartShowsPointSevenPercentAndReloadsAfterPointSevenSeconds) {
  // The id is kept instead of the pointer, because the old manager goes away with its scene while
  // its id can still be compared.
  sky::ObjectId before = GameActionManager::instance.id();
  gam->Restart();
  EXPECT_TRUE(gam->LoadingPanel->activeSelf());
  // Loading takes a percentage and the slider a fraction, so 0.7 becomes 0.7 / 100 = 0.007.
  EXPECT_FLOAT_EQ(gam->loadingSlider->value, 0.007f);
  RunFor(0.6f);
  EXPECT_EQ(GameActionManager::instance.id(), before);
  RunFor(0.2f);
  EXPECT_TRUE(SceneIs("GamePlay"));
  EXPECT_FALSE(GameActionManager::instance.id() == before);  // a fresh scene's manager
}

// The limit is strict: 0.01 itself keeps the panel hidden and 0.011 shows it. The slider is set in
// both cases, even while the panel is hidden.
TEST_F(GameActionManagerTest, LoadingPanelShowsExactlyAboveOneHundredth) {
  const struct {
    float p;
    bool shown;
  } cases[] = {{0, false}, {0.01f, false}, {0.011f, true}, {0.7f, true}, {30, true}, {100, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.p);
    gam->Loading(c.p);
    EXPECT_EQ(gam->LoadingPanel->activeSelf(), c.shown);
    EXPECT_FLOAT_EQ(gam->loadingSlider->value, c.p / 100);
  }
}

TEST_F(GameActionManagerTest, ResrtCarLiftsTheActiveVehicleThreeUnits) {
  gam->ResrtCar();  // no vehicle yet: nothing happens
  RunFor(0.5f);
  auto* car = sky::VehicleSceneManager::instance->activePlayerVehicle.get();
  ASSERT_NE(car, nullptr);
  sky::Vec3 before = car->transform()->position();
  sky::Quat rot = car->transform()->rotation();
  gam->ResrtCar();
  // Compared without a step in between, so gravity has had no time to move the car off the
  // three-unit lift.
  EXPECT_NEAR(glm::distance(car->transform()->position(), before + sky::Vec3(0, 3, 0)), 0.0f, 1e-4f);
  // For two unit quaternions a dot product of 1 means the same rotation, so the lift must leave
  // the car's heading and tilt alone.
  EXPECT_NEAR(glm::dot(car->transform()->rotation(), rot), 1.0f, 1e-5f);
}

TEST_F(GameActionManagerTest, PanelButtonsHomeAndRestart) {
  auto* handler = gam->failPanal->GetComponent<PanelBehavioursHandler>();
  gam->failPanal->SetActive(true);
  ASSERT_EQ(sky::Time::timeScale(), 0.0f);
  // Both flags are static and outlive a scene, so the restart has to clear them itself. They are
  // raised here to make that visible.
  GlobalScript::FadinStatus = true;
  GlobalScript::CheckPointTrigger = true;
  handler->OnPress_Restart();
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_TRUE(handler->restartPressed);
  EXPECT_EQ(sky::AudioListener::volume(), 1.0f);
  EXPECT_FALSE(GlobalScript::FadinStatus);
  EXPECT_FALSE(GlobalScript::CheckPointTrigger);
  EXPECT_FLOAT_EQ(gam->loadingSlider->value, 0.007f);
  RunFor(0.8f);
  EXPECT_TRUE(SceneIs("GamePlay"));

  Step();
  // The restart replaced the scene, so the manager and its panels must be looked up again before
  // the pause panel is used.
  gam = GameActionManager::instance.get();
  gam->pausePannal->SetActive(true);
  auto* pause = gam->pausePannal->GetComponent<PanelBehavioursHandler>();
  pause->OnPress_Home();
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_TRUE(gam->LoadingPanel->activeSelf());
  EXPECT_FLOAT_EQ(gam->loadingSlider->value, 0.007f);
  // Going home waits as long as a restart: still in the level after 0.6 s, in the menu by 0.8 s.
  RunFor(0.6f);
  EXPECT_TRUE(SceneIs("GamePlay"));
  RunFor(0.2f);
  EXPECT_TRUE(SceneIs("mainmenu_scene1"));
}

}  // namespace
