// The in-level flow of the gameplay scene: scene set-up, loading bar, pause
// and resume, win (unlock, next level, coins), failure, the result panels and
// the scene-wide references other components reach through `instance`.
#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"

namespace sky {
class Text;
class Slider;
class Camera;
class VehicleCamera;
}  // namespace sky

class GameActionManager : public sky::Component {
  SKY_COMPONENT(GameActionManager, sky::Component)
 public:
  // The one manager of the gameplay scene, set when it is created (Awake),
  // before any component of the scene starts.
  static inline sky::Ref<GameActionManager> instance;

  sky::Ref<sky::GameObject> Vehicle_Canves;  // the vehicle package's canvas
  sky::Ref<sky::GameObject> Ui_Canves;       // the driving HUD
  sky::Ref<sky::GameObject> pausePannal;     // carries the Settings component
  bool gameAudio = true;                     // music switch
  bool gameSound = true;                     // sound-effects switch
  float soundVolume = 1;                     // 0..1, effects
  float musicVolume = 0.4f;                  // 0..1, music
  sky::Ref<sky::GameObject> stuntWinPanel;
  sky::Ref<sky::Text> stuntWinLevelScoreText;  // optional
  sky::Ref<sky::Text> stuntWinTotalCoinsText;  // optional
  // Optional: shown on the win panel while the level's end is not on disk
  // (the save file locked by another program, the disk full).
  sky::Ref<sky::Text> stuntWinSaveText;
  bool levelEndSaved = true;
  bool saveWarningShown = false;
  void ShowSaveState();
  sky::Ref<sky::Text> CountDown;               // optional
  sky::Ref<sky::GameObject> failPanal;
  sky::Ref<sky::Text> failedTotalCoinsText;
  sky::Ref<sky::GameObject> LoadingPanel;
  sky::Ref<sky::Slider> loadingSlider;  // 0..1
  sky::Ref<sky::VehicleCamera> Vehicle_Camera;
  sky::Ref<sky::GameObject> BgMusic;  // holds an AudioSource
  sky::Ref<sky::Camera> CameraAnimationAtStart;
  sky::Ref<sky::GameObject> SoundManager;  // holds the countdown's AudioListener
  sky::Ref<sky::Transform> lastCamEffect;
  sky::Ref<sky::GameObject> selectedVehicle;  // set by the spawner
  int nosCount = 0;
  int currentLevel = 0;
  int panelMode = 0;  // 1 pause, 2 fail, 3 fail not yet recorded
  int totalCoin = 0;
  int randomCoin = 0;
  sky::Ref<sky::GameObject> IntertitalAd;
  bool GoMainMenu = false;
  int gameCoins = 0;

  // The in-level audio switches (read by MySoundsManager and the engine sound).
  bool GameAudio() const { return gameAudio; }
  void GameAudio(bool v) { gameAudio = v; }
  bool GameSound() const { return gameSound; }
  void GameSound(bool v) { gameSound = v; }
  float SoundVolume() const { return soundVolume; }
  void SoundVolume(float v) { soundVolume = v; }
  float MusicVolume() const { return musicVolume; }
  void MusicVolume(float v) { musicVolume = v; }

  void Awake() override;
  void Start() override;

  // Loading panel shown exactly when persentage > 0.01; bar = persentage / 100.
  void Loading(float persentage);
  void SetCountDownText(std::string value);
  void Pause();
  void PanleCloseButton();
  void resume();
  void ResrtCar();
  void LevelCompleted();
  void Update() override;
  void k_StuntLevelFail();
  void StuntLevelFail();
  void StuntLevelComplete(int score);
  void k_StuntLevelComplete(int score);
  void StuntWinPanelShowDelay();
  void Restart();
  void GamePlayScene();
  void RestartLevelComplete();
  void Home();
  void Next();
  void nextScene();
  void InterititalAds();
  void DelayIntertital();
  void Vehicle_Canves_Status(bool check);

  // A panel button's wait before the scene changes runs on real time: the
  // panels open over slow motion (the finish's 0.3), and a press must not
  // wait three times as long for it. Runs on this always-active object.
  void AfterRealSeconds(float seconds, std::function<void()> then);

 private:
  bool levelWon_ = false;  // LevelCompleted has run in this scene
  sky::Routine RealWait(float seconds, std::function<void()> then);
};
