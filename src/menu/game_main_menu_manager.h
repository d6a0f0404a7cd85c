// The menu scene's controller: the window stack (main menu, environment,
// mode and level lists, settings, exit), the lock display of the play flow,
// the level start, the showroom's browsing and purchase controls, the
// profile display, the external links and the menu's sound hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "state/database_strings.h"

namespace sky {
class Button;
class Image;
class Material;
class ScrollRect;
class Slider;
class Sprite;
class Text;
}  // namespace sky
class Settings;
class SoundManager;
class ProfileHandler;
struct Reward;

enum class WindowsState : int32_t {
  Starting = 0,
  MainMenu = 1,
  EnviornmentSelection = 2,
  ModeSelection = 3,
  LevelSelection = 4,
  SettingPanel = 5,
  Exit = 6,
};

enum class BG_SequenceType { Sequence = 0, Random = 1 };

struct Windows {
  WindowsState windowType = WindowsState::Starting;
  sky::Ref<sky::GameObject> panelObject;
};

class GameMainMenuManager : public sky::Component {
  SKY_COMPONENT(GameMainMenuManager, sky::Component)
 public:
  // The menu component of the loaded menu scene; empty outside the menu.
  static inline sky::Ref<GameMainMenuManager> instance;
  // Index of the current level (its home is the store, see state/current_level.h).
  static inline StoredInt levelNum{DatabaseStrings::SelectedLevel};
  // Index of the vehicle on show in the showroom.
  static inline int carNum = 0;
  // A stored player name longer than this is cut when it is shown or kept.
  static constexpr int kPlayerNameLimit = 16;

  // ---- window stack (scene data) ----
  std::vector<Windows> windows;  // MainMenu, EnviornmentSelection, ModeSelection, LevelSelection, SettingPanel, Exit
  sky::Ref<sky::GameObject> Loading;
  sky::Ref<sky::GameObject> smartBanner;
  sky::Ref<Settings> settings;
  bool backgroundTransition = false;
  std::vector<sky::Ref<sky::Image>> bgImages;
  float backgroundWaitTime = 8;  // seconds between the starts of two background changes
  float TransitionTime = 0.02f;  // cross-fade progress per frame
  BG_SequenceType bG_SequenceType = BG_SequenceType::Sequence;
  float loadingWaitTime = 5;     // the overlay stays this many (whole) seconds plus one

  // ---- window stack (run time) ----
  std::vector<Windows> windowsStack;
  int windowIndex = -1;
  WindowsState windowsState = WindowsState::Starting;
  bool isSettingOn = false;
  sky::Ref<SoundManager> soundManager;
  float k_bgTime = 0;
  int bgNumber = 0;
  int oldbgNumber = 0;
  bool changingBG = false;
  float k_transitionTime = 0;

  // ---- play flow (scene data) ----
  std::vector<sky::Ref<sky::Button>> envButtons;
  std::vector<sky::Ref<sky::Button>> modeButton;
  std::vector<sky::Ref<sky::GameObject>> levelsButtons;
  sky::Ref<sky::ScrollRect> levelsScrollerReact;
  std::shared_ptr<sky::Sprite> buttonBackSpriteSelectd;
  std::shared_ptr<sky::Material> envImageMaterial;

  // ---- play flow (run time) ----
  int carrerLevelLockState = 1;
  int stuntLevelsLockState = 1;
  int megaRampLevelsLockState = 1;
  int levelsLockState = 1;
  StoredInt selectedMode{DatabaseStrings::SelectedMode};  // the current mode, a view like levelNum
  int selectdEnv = 0;
  std::string _modeName = "Career";

  // ---- showroom controls (scene data) ----
  sky::Ref<sky::Slider> speedSlider;
  sky::Ref<sky::Text> speedValueText;
  sky::Ref<sky::Slider> handlingSlider;
  sky::Ref<sky::Text> handlingValueText;
  sky::Ref<sky::Slider> brakeSlider;
  sky::Ref<sky::Text> brakeValueText;
  sky::Ref<sky::Slider> gripSlider;
  sky::Ref<sky::Text> gripValueText;
  std::vector<sky::Ref<sky::Button>> carChangeButtons;
  sky::Ref<sky::GameObject> Buy;
  sky::Ref<sky::GameObject> Play;
  sky::Ref<sky::Text> buyText;
  sky::Ref<sky::GameObject> congratesText;
  sky::Ref<sky::GameObject> lowMoneyText;

  // ---- profile (scene data and run time) ----
  std::vector<std::shared_ptr<sky::Sprite>> avatarSprites;
  std::vector<std::shared_ptr<sky::Sprite>> flagSprites;
  sky::Ref<sky::Text> playerNameText;
  sky::Ref<sky::Image> playerAvtarImage;
  sky::Ref<sky::Image> playerFlagImage;
  sky::Ref<ProfileHandler> profileHandler;
  int avatarIndex = 0;
  int flagIndex = 0;

  // ---- external pages (settings of the build) ----
  std::string rateUsURL = "https://skyramp.example.org/store/skyramp";
  std::string moreAppsURL = "https://skyramp.example.org/store/developer";
  std::string privacyURL = "https://skyramp.example.org/privacy";

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // 5.1 window stack
  void OpenNextWindowsObject(sky::GameObject* windowPanel);
  void InsertAndShowInStack(const Windows& item);
  void popAndShowFromStack();
  void Back();
  sky::GameObject* GetWindowUsingWindowType(WindowsState windowsType) const;
  void SettingClick();
  void ButtonSoundPlay();
  void PlayOtherSound(int index);
  void SetMusicVolume(float volume);
  void BikeSelectionInit();
  sky::Routine WaitForLoading(float t_wait);
  sky::Routine LoadScene();

  // 5.2 play flow
  void EnvSelection(int num);
  void ModeSelection(int mode);
  void levelSelection(int num);
  void LevelAddReward(const Reward& reward);
  void LevelsInitilize();
  // Brightens the next level's video marker while a video is ready to play.
  void ShowVideoReady();
  void UnlockEnvCheck();
  void UnlockModeCheck();
  void ScrollIncButton();
  void ScrollDecButton();
  void ShowInterstitial();
  void GoToGame();

  // 5.3 showroom controls
  void Next();
  void Prev();
  void ActiveCurrentBike();
  // The figures, price and Buy or Play of vehicle `carNum`, without a new
  // load: the showroom calls it once its first vehicle stands, so the
  // controls never show another vehicle's figures.
  void RefreshCarControls();
  void SetCarSpecValues(int carIndex);
  void ChnageButtonLockState(bool lockState);
  void BuyBike();
  void HideLowCash();
  void HideParticals();
  void OnBikeSelectionFinish();

  // 5.5 profile
  void ProfileAtStart();
  std::shared_ptr<sky::Sprite> GetPlayerAvatar() const;
  std::shared_ptr<sky::Sprite> GetFlag() const;
  void SetPlayerAvatar(int index);
  std::string GetCountryName() const;
  int FindIndexOfFlag(const std::shared_ptr<sky::Sprite>& flagSprite) const;
  void ProfileCountryRef(std::shared_ptr<sky::Sprite> countryFlag, const std::string& countryName,
                         bool isPostGameProfile);
  void PlayerProfileChange(std::string playerName);
  void ProfileInMianMenu_Button();

  // 5.6 links and exit
  void RateUs();
  void moreapp();
  void Privacy();
  void closeRateUs();
  void exitpanel();
  void nooo();
  void Exit();

 private:
  bool extrasShown_ = true;  // the graphics level let the highlights show when last drawn
  sky::GameObject* WindowAt(size_t position) const;
  void OpenUnlocked(const std::vector<sky::Ref<sky::Button>>& buttons, int highest);
};
