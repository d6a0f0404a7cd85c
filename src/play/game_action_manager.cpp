#include "play/game_action_manager.h"
#include "flow/scene_fader.h"

#include "ads/fire_base_ga_event_calls.h"
#include "audio/settings.h"
#include "flow/scene_names.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "state/career.h"
#include "state/coins.h"
#include "state/database_strings.h"

using sky::PrefsStore;

SKY_REGISTER(GameActionManager) {
  t.Field("Vehicle_Canves", &GameActionManager::Vehicle_Canves);
  t.Field("Ui_Canves", &GameActionManager::Ui_Canves);
  t.Field("pausePannal", &GameActionManager::pausePannal);
  t.Field("gameAudio", &GameActionManager::gameAudio);
  t.Field("gameSound", &GameActionManager::gameSound);
  t.Field("soundVolume", &GameActionManager::soundVolume);
  t.Field("musicVolume", &GameActionManager::musicVolume);
  t.Field("stuntWinPanel", &GameActionManager::stuntWinPanel);
  t.Field("stuntWinLevelScoreText", &GameActionManager::stuntWinLevelScoreText);
  t.Field("stuntWinTotalCoinsText", &GameActionManager::stuntWinTotalCoinsText);
  t.Field("stuntWinSaveText", &GameActionManager::stuntWinSaveText);
  t.Field("CountDown", &GameActionManager::CountDown);
  t.Field("failPanal", &GameActionManager::failPanal);
  t.Field("failedTotalCoinsText", &GameActionManager::failedTotalCoinsText);
  t.Field("LoadingPanel", &GameActionManager::LoadingPanel);
  t.Field("loadingSlider", &GameActionManager::loadingSlider);
  t.Field("Vehicle_Camera", &GameActionManager::Vehicle_Camera);
  t.Field("BgMusic", &GameActionManager::BgMusic);
  t.Field("CameraAnimationAtStart", &GameActionManager::CameraAnimationAtStart);
  t.Field("SoundManager", &GameActionManager::SoundManager);
  t.Field("lastCamEffect", &GameActionManager::lastCamEffect);
  t.Field("selectedVehicle", &GameActionManager::selectedVehicle);
  t.Field("nosCount", &GameActionManager::nosCount);
  t.Field("currentLevel", &GameActionManager::currentLevel);
  t.Field("panelMode", &GameActionManager::panelMode);
  t.Field("totalCoin", &GameActionManager::totalCoin);
  t.Field("randomCoin", &GameActionManager::randomCoin);
  t.Field("IntertitalAd", &GameActionManager::IntertitalAd);
  t.Field("GoMainMenu", &GameActionManager::GoMainMenu);
  t.Field("gameCoins", &GameActionManager::gameCoins);

  t.Method("Loading", &GameActionManager::Loading);
  t.Method("SetCountDownText", &GameActionManager::SetCountDownText);
  t.Method("Pause", &GameActionManager::Pause);
  t.Method("PanleCloseButton", &GameActionManager::PanleCloseButton);
  t.Method("resume", &GameActionManager::resume);
  t.Method("ResrtCar", &GameActionManager::ResrtCar);
  t.Method("LevelCompleted", &GameActionManager::LevelCompleted);
  t.Method("k_StuntLevelFail", &GameActionManager::k_StuntLevelFail);
  t.Method("StuntLevelFail", &GameActionManager::StuntLevelFail);
  t.Method("StuntLevelComplete", &GameActionManager::StuntLevelComplete);
  t.Method("k_StuntLevelComplete", &GameActionManager::k_StuntLevelComplete);
  t.Method("StuntWinPanelShowDelay", &GameActionManager::StuntWinPanelShowDelay);
  t.Method("Restart", &GameActionManager::Restart);
  t.Method("GamePlayScene", &GameActionManager::GamePlayScene);
  t.Method("RestartLevelComplete", &GameActionManager::RestartLevelComplete);
  t.Method("Home", &GameActionManager::Home);
  t.Method("Next", &GameActionManager::Next);
  t.Method("nextScene", &GameActionManager::nextScene);
  t.Method("InterititalAds", &GameActionManager::InterititalAds);
  t.Method("DelayIntertital", &GameActionManager::DelayIntertital);
  t.Method("Vehicle_Canves_Status", &GameActionManager::Vehicle_Canves_Status);
}

namespace {

// Milestones carry mode, environment and level in their names, read from the
// store at the moment they happen; both name forms go out, full first.
void LogMilestone(const std::string& event) {
  std::string level = std::to_string(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0));
  std::string env = std::to_string(PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, 0));
  std::string mode = std::to_string(PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0));
  FireBase_GA_EventCalls::LogEvents(event, mode, env, level);
  FireBase_GA_EventCalls::LogEvents(event, mode, level);
}

Settings* SettingsOf(const sky::Ref<sky::GameObject>& panel) {
  return panel ? panel->GetComponent<Settings>() : nullptr;
}

}  // namespace

void GameActionManager::Awake() { instance = this; }

void GameActionManager::Start() {
  if (BgMusic)
    if (auto* music = BgMusic->GetComponent<sky::AudioSource>()) music->Play();
  if (Vehicle_Canves) Vehicle_Canves->SetActive(true);
  // The level is a short, intense run: draw as fast as the device can.
  if (sky::Application::targetFrameRate() != 600) sky::Application::SetTargetFrameRate(600);
  nosCount = 0;
  // The player's stored sound volume from the first frame (a fixed 0.6 here
  // would hold until the first pause, whatever the player had chosen).
  sky::AudioListener::SetVolume(PrefsStore::GetFloat(DatabaseStrings::SoundVolume, 0.5f));
  sky::Time::SetTimeScale(1);
  sky::QualitySettings::SetVSyncCount(0);
  sky::QualitySettings::SetAntiAliasing(0);
  sky::Screen::SetSleepTimeout(sky::Screen::NeverSleep);
  if (Settings* s = SettingsOf(pausePannal)) s->Init();
  // Applying the stored quality brings that level's anti-aliasing back; the
  // gameplay scene runs without it (on HIGH it costs a third of the frame).
  sky::QualitySettings::SetAntiAliasing(0);
}

void GameActionManager::Loading(float persentage) {
  if (LoadingPanel) LoadingPanel->SetActive(persentage > 0.01f);
  if (loadingSlider) loadingSlider->SetValue(persentage / 100.0f);
}

void GameActionManager::SetCountDownText(std::string value) {
  if (CountDown) CountDown->text = std::move(value);
}

void GameActionManager::Pause() {
  panelMode = 1;
  sky::Time::SetTimeScale(0);
  sky::AudioListener::SetVolume(0);
  PanleCloseButton();
  LogMilestone("GAME_PAUSE");
}

void GameActionManager::PanleCloseButton() {
  if (panelMode == 2) {
    if (failPanal) failPanal->SetActive(true);
    if (failedTotalCoinsText)
      failedTotalCoinsText->text = std::to_string(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0));
  } else if (panelMode == 1) {
    if (pausePannal) pausePannal->SetActive(true);
  } else {
    k_StuntLevelFail();
  }
}

void GameActionManager::resume() {
  if (Vehicle_Canves) Vehicle_Canves->SetActive(true);
  if (pausePannal) pausePannal->SetActive(false);
  sky::Time::SetTimeScale(1);
  sky::AudioListener::SetVolume(PrefsStore::GetFloat(DatabaseStrings::SoundVolume, 0.5f));
  if (Settings* s = SettingsOf(pausePannal)) s->Done_Button_Click();
  sky::QualitySettings::SetAntiAliasing(0);  // as at the start: the quality applied brings its own back
  LogMilestone("GAME_RESUME");
}

void GameActionManager::ResrtCar() {
  auto* vsm = sky::VehicleSceneManager::instance.get();
  sky::VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (!car) return;
  sky::Transform* tr = car->transform();
  tr->SetPosition(tr->position() + sky::Vec3(0, 3, 0));
}

void GameActionManager::LevelCompleted() {
  // A level is won once: a second finish volume (or call) must not pay again.
  if (levelWon_) return;
  levelWon_ = true;
  if (Ui_Canves) Ui_Canves->SetActive(false);
  currentLevel = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
  const std::string& unlockKey =
      DatabaseStrings::UnlockKeyForMode(PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0));
  // The unlock, the next level and the coins are one write: a crash or a
  // full disk never leaves the level advanced without its coins.
  PrefsStore::BeginBatch();
  // The count grows only when the won level lies at or beyond it, which is
  // how the next-level button walks the player into new levels.
  if (currentLevel >= PrefsStore::GetInt(unlockKey, 1))
    PrefsStore::SetInt(unlockKey, NextCountSaturating(currentLevel));
  if (currentLevel >= career::kLevels)
    GoMainMenu = true;
  else
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, NextCountSaturating(currentLevel));

  randomCoin = gameCoins + career::kWinReward;
  totalCoin = PayCoins(randomCoin);
  levelEndSaved = PrefsStore::EndBatch();
  ShowSaveState();
  if (stuntWinLevelScoreText) stuntWinLevelScoreText->text = std::to_string(randomCoin);
  if (stuntWinTotalCoinsText)
    stuntWinTotalCoinsText->text = std::to_string(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0));
  Invoke(&GameActionManager::StuntWinPanelShowDelay, 4.0f);
  LogMilestone("GAME_WIN");
}

void GameActionManager::k_StuntLevelFail() {
  panelMode = 2;
  LogMilestone("GAME_FAIL");
  PanleCloseButton();
}

void GameActionManager::StuntLevelFail() {
  panelMode = 3;
  if (Vehicle_Canves) Vehicle_Canves->SetActive(false);
  PanleCloseButton();
}

void GameActionManager::StuntLevelComplete(int) {
  panelMode = 2;
  PanleCloseButton();
}

void GameActionManager::k_StuntLevelComplete(int score) {
  if (stuntWinLevelScoreText) stuntWinLevelScoreText->text = std::to_string(score);
  if (stuntWinPanel) stuntWinPanel->SetActive(true);
}

// The player is told when the win is not on disk yet, and again once a retry
// has put it there (the store retries by itself from the frame loop).
void GameActionManager::ShowSaveState() {
  if (!stuntWinSaveText) return;
  // A store that could not open its file at start keeps this run in memory
  // only; one that lost the file midway retries by itself.
  stuntWinSaveText->text = levelEndSaved             ? "PROGRESS SAVED"
                           : PrefsStore::isOpen() ? "PROGRESS NOT SAVED: the save file cannot be written. Retrying..."
                                                  : "PROGRESS NOT SAVED: the save file could not be opened for writing";
  stuntWinSaveText->gameObject()->SetActive(!levelEndSaved || saveWarningShown);
  saveWarningShown = saveWarningShown || !levelEndSaved;
}

void GameActionManager::Update() {
  if (!levelEndSaved && PrefsStore::allSaved()) {
    levelEndSaved = true;
    ShowSaveState();
  }
}

void GameActionManager::StuntWinPanelShowDelay() {
  if (stuntWinPanel) stuntWinPanel->SetActive(true);
}

void GameActionManager::Restart() {
  // After a win the stored level is already the next one; a restart plays
  // the level just won again, as the button says.
  if (levelWon_) PrefsStore::SetInt(DatabaseStrings::SelectedLevel, currentLevel);
  Loading(0.7f);
  AfterRealSeconds(0.7f, [this] { GamePlayScene(); });
}

void GameActionManager::AfterRealSeconds(float seconds, std::function<void()> then) {
  StartCoroutine(RealWait(seconds, std::move(then)));
}

sky::Routine GameActionManager::RealWait(float seconds, std::function<void()> then) {
  co_await sky::wait::RealSeconds{seconds};
  then();
}

// The loading bar has been up for the restart's 0.7 s: the level comes back
// at once, without a second wait for a fade to black (the new scene still
// fades in from black as it starts).
void GameActionManager::GamePlayScene() { sky::SceneManager::LoadScene(scenes::kGamePlay); }

void GameActionManager::RestartLevelComplete() {
  if (BgMusic)
    if (auto* music = BgMusic->GetComponent<sky::AudioSource>()) music->Pause();
  SceneFader::Go(scenes::kGamePlay);
}

void GameActionManager::Home() { SceneFader::Go(scenes::kTitleHop); }
void GameActionManager::Next() { SceneFader::Go(scenes::kTitleHop); }
void GameActionManager::nextScene() { SceneFader::Go(scenes::kTitleHop); }

void GameActionManager::InterititalAds() {
  if (IntertitalAd) IntertitalAd->SetActive(false);
}

void GameActionManager::DelayIntertital() { Invoke(&GameActionManager::InterititalAds, 0.2f); }

void GameActionManager::Vehicle_Canves_Status(bool check) {
  if (Vehicle_Canves) Vehicle_Canves->SetActive(check);
}
