/*
 * Drives the main menu: a stack of windows, the choice of environment, mode and level, the
 * showroom controls, the player profile and the exit. Start opens the first window, reads the
 * unlock counts from PrefsStore and loads the AllCars scene beside a timed loading screen. Button
 * handlers then push window after window until levelSelection leaves for the game scene or offers
 * a rewarded video that opens one more level. levelsLockState is the number of open levels in the
 * current mode; LevelsInitilize must run after the mode or a count changes, to bring the buttons
 * in line with the store. CarSelectionScene::Insatnce() can be null, so it is tested before use.
 */
#include "menu/game_main_menu_manager.h"
#include "flow/graphics_level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/fire_base_ga_event_calls.h"
#include "ads/google_ad_mob_controller.h"
#include "flow/scene_fader.h"
#include "audio/settings.h"
#include "audio/sound_manager.h"
#include "flow/scene_names.h"
#include "menu/car_selection_scene.h"
#include "menu/profile_handler.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/store/prefs_store.h"
#include "menu/button_pulse.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "state/career.h"
#include "state/database_strings.h"
#include "state/owned_vehicles.h"
#include "state/record_codec.h"

using sky::GameObject;
using sky::PrefsStore;

namespace {
const std::vector<RecordField<Windows>>& WindowsFields() {
  // A function-local static is built on the first call, so the list is ready even when
  // registration runs during static initialization, whatever the order of the source files.
  static const std::vector<RecordField<Windows>> f = {RecordMember("windowType", &Windows::windowType),
                                                      RecordMember("panelObject", &Windows::panelObject)};
  return f;
}
}  // namespace

// The specialization has to stand before the registration below, which is where a codec for the
// windows list is first needed; C++ does not allow specializing a template after its first
// implicit use.
template <>
struct sky::FieldCodec<Windows> : RecordCodec<Windows, WindowsFields> {};

// The strings are separate from the C++ names and keep their odd spelling: whatever refers to a
// field or method by name depends on the string, so a renamed member should keep its old string
// here.
SKY_REGISTER(GameMainMenuManager) {
  // These numbers are window types, not positions in the windows list. SettingPanel is 5 here, for
  // instance, while SettingClick opens position 4.
  sky::RegisterEnum<WindowsState>({{"Starting", 0}, {"MainMenu", 1}, {"EnviornmentSelection", 2}, {"ModeSelection", 3},
                                   {"LevelSelection", 4}, {"SettingPanel", 5}, {"Exit", 6}});
  sky::RegisterEnum<BG_SequenceType>({{"Sequence", 0}, {"Random", 1}});
  t.Field("windows", &GameMainMenuManager::windows);
  t.Field("Loading", &GameMainMenuManager::Loading);
  t.Field("smartBanner", &GameMainMenuManager::smartBanner);
  t.Field("settings", &GameMainMenuManager::settings);
  t.Field("backgroundTransition", &GameMainMenuManager::backgroundTransition);
  t.Field("bgImages", &GameMainMenuManager::bgImages);
  t.Field("backgroundWaitTime", &GameMainMenuManager::backgroundWaitTime);
  t.Field("TransitionTime", &GameMainMenuManager::TransitionTime);
  t.Field("bG_SequenceType", &GameMainMenuManager::bG_SequenceType);
  t.Field("loadingWaitTime", &GameMainMenuManager::loadingWaitTime);
  t.Field("envButtons", &GameMainMenuManager::envButtons);
  t.Field("modeButton", &GameMainMenuManager::modeButton);
  t.Field("levelsButtons", &GameMainMenuManager::levelsButtons);
  t.Field("levelsScrollerReact", &GameMainMenuManager::levelsScrollerReact);
  t.Field("buttonBackSpriteSelectd", &GameMainMenuManager::buttonBackSpriteSelectd);
  t.Field("envImageMaterial", &GameMainMenuManager::envImageMaterial);
  t.Field("speedSlider", &GameMainMenuManager::speedSlider);
  t.Field("speedValueText", &GameMainMenuManager::speedValueText);
  t.Field("handlingSlider", &GameMainMenuManager::handlingSlider);
  t.Field("handlingValueText", &GameMainMenuManager::handlingValueText);
  t.Field("brakeSlider", &GameMainMenuManager::brakeSlider);
  t.Field("brakeValueText", &GameMainMenuManager::brakeValueText);
  t.Field("gripSlider", &GameMainMenuManager::gripSlider);
  t.Field("gripValueText", &GameMainMenuManager::gripValueText);
  t.Field("carChangeButtons", &GameMainMenuManager::carChangeButtons);
  t.Field("Buy", &GameMainMenuManager::Buy);
  t.Field("Play", &GameMainMenuManager::Play);
  t.Field("buyText", &GameMainMenuManager::buyText);
  t.Field("congratesText", &GameMainMenuManager::congratesText);
  t.Field("lowMoneyText", &GameMainMenuManager::lowMoneyText);
  t.Field("avatarSprites", &GameMainMenuManager::avatarSprites);
  t.Field("flagSprites", &GameMainMenuManager::flagSprites);
  t.Field("playerNameText", &GameMainMenuManager::playerNameText);
  t.Field("playerAvtarImage", &GameMainMenuManager::playerAvtarImage);
  t.Field("playerFlagImage", &GameMainMenuManager::playerFlagImage);
  t.Field("profileHandler", &GameMainMenuManager::profileHandler);
  t.Field("rateUsURL", &GameMainMenuManager::rateUsURL);
  t.Field("moreAppsURL", &GameMainMenuManager::moreAppsURL);
  t.Field("privacyURL", &GameMainMenuManager::privacyURL);
  t.Method("OpenNextWindowsObject", &GameMainMenuManager::OpenNextWindowsObject);
  t.Method("popAndShowFromStack", &GameMainMenuManager::popAndShowFromStack);
  t.Method("Back", &GameMainMenuManager::Back);
  t.Method("SettingClick", &GameMainMenuManager::SettingClick);
  t.Method("ButtonSoundPlay", &GameMainMenuManager::ButtonSoundPlay);
  t.Method("PlayOtherSound", &GameMainMenuManager::PlayOtherSound);
  t.Method("SetMusicVolume", &GameMainMenuManager::SetMusicVolume);
  t.Method("BikeSelectionInit", &GameMainMenuManager::BikeSelectionInit);
  t.Method("EnvSelection", &GameMainMenuManager::EnvSelection);
  t.Method("ModeSelection", &GameMainMenuManager::ModeSelection);
  t.Method("levelSelection", &GameMainMenuManager::levelSelection);
  t.Method("LevelsInitilize", &GameMainMenuManager::LevelsInitilize);
  t.Method("UnlockEnvCheck", &GameMainMenuManager::UnlockEnvCheck);
  t.Method("UnlockModeCheck", &GameMainMenuManager::UnlockModeCheck);
  t.Method("ScrollIncButton", &GameMainMenuManager::ScrollIncButton);
  t.Method("ScrollDecButton", &GameMainMenuManager::ScrollDecButton);
  t.Method("ShowInterstitial", &GameMainMenuManager::ShowInterstitial);
  t.Method("GoToGame", &GameMainMenuManager::GoToGame);
  t.Method("Next", &GameMainMenuManager::Next);
  t.Method("Prev", &GameMainMenuManager::Prev);
  t.Method("ActiveCurrentBike", &GameMainMenuManager::ActiveCurrentBike);
  t.Method("SetCarSpecValues", &GameMainMenuManager::SetCarSpecValues);
  t.Method("ChnageButtonLockState", &GameMainMenuManager::ChnageButtonLockState);
  t.Method("BuyBike", &GameMainMenuManager::BuyBike);
  t.Method("HideLowCash", &GameMainMenuManager::HideLowCash);
  t.Method("HideParticals", &GameMainMenuManager::HideParticals);
  t.Method("OnBikeSelectionFinish", &GameMainMenuManager::OnBikeSelectionFinish);
  t.Method("ProfileAtStart", &GameMainMenuManager::ProfileAtStart);
  t.Method("SetPlayerAvatar", &GameMainMenuManager::SetPlayerAvatar);
  t.Method("PlayerProfileChange", &GameMainMenuManager::PlayerProfileChange);
  t.Method("ProfileInMianMenu_Button", &GameMainMenuManager::ProfileInMianMenu_Button);
  t.Method("RateUs", &GameMainMenuManager::RateUs);
  t.Method("moreapp", &GameMainMenuManager::moreapp);
  t.Method("Privacy", &GameMainMenuManager::Privacy);
  t.Method("closeRateUs", &GameMainMenuManager::closeRateUs);
  t.Method("exitpanel", &GameMainMenuManager::exitpanel);
  t.Method("nooo", &GameMainMenuManager::nooo);
  t.Method("Exit", &GameMainMenuManager::Exit);
}

namespace {

void SetActive(const sky::Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

// Returns null for a null parent or an index past the last child, so calls can be nested without
// checks between them. The menu finds the parts of a button by child position alone, so reordering
// children in the scene changes what is shown and hidden.
GameObject* Child(GameObject* g, size_t i) {
  if (!g || i >= g->children().size()) return nullptr;
  return g->children()[i].get();
}

void SetActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}


void SetPulse(GameObject* g, bool on) { SetButtonPulse(g, on); }

void SetText(GameObject* g, const std::string& text) {
  if (!g) return;
  if (auto* t = g->GetComponent<sky::Text>()) t->text = text;
}

// Pads to at least two digits and does not cut longer numbers: 7 gives "07", 12 gives "12" and 100
// gives "100".
std::string TwoDigits(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace

// ---- 5.1 window stack ---------------------------------------------------------

void GameMainMenuManager::Awake() { instance = this; }

GameObject* GameMainMenuManager::WindowAt(size_t position) const {
  // The position is the order of the windows list in the scene data, and the handlers use fixed
  // positions, so that order must not change. A position past the end gives null, which
  // OpenNextWindowsObject ignores, so a missing window leaves the menu where it is.
  return position < windows.size() ? windows[position].panelObject.get() : nullptr;
}

void GameMainMenuManager::Start() {
  instance = this;
  sky::Screen::SetSleepTimeout(sky::Screen::NeverSleep);
  sky::AudioListener::SetVolume(0.6f);
  // An empty stack goes with index -1, so the first push lands at index 0. From then on
  // windowIndex is the index of the last entry, which is the window on show.
  windowsStack.clear();
  windowIndex = -1;
  windowsState = WindowsState::Starting;
  OpenNextWindowsObject(WindowAt(0));
  // The counts are loaded before the checks below, because UnlockEnvCheck and UnlockModeCheck read
  // only these members and not the store. A missing key counts as 1: the first level of each mode
  // is open from the beginning.
  carrerLevelLockState = PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1);
  stuntLevelsLockState = PrefsStore::GetInt(DatabaseStrings::ModeStuntUnlockState, 1);
  megaRampLevelsLockState = PrefsStore::GetInt(DatabaseStrings::ModeMegaRampUnlockState, 1);
  LevelsInitilize();
  UnlockEnvCheck();
  UnlockModeCheck();
  if (settings) settings->Init();
  sky::Time::SetTimeScale(1);
  ProfileAtStart();
  soundManager = GameObject::FindObjectOfType<SoundManager>();
  if (soundManager) {
    soundManager->GamePlaySound(false);
    soundManager->MainMenuSound(true);
  }
  carNum = PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0);
  BikeSelectionInit();
  PrefsStore::SetInt(DatabaseStrings::GameIsRunnig, 0);
}

// Opens a panel only if it belongs to an entry of the windows list, because the entry supplies the
// window type that the stack and Back work with. Null or an unlisted panel changes nothing.
void GameMainMenuManager::OpenNextWindowsObject(GameObject* windowPanel) {
  if (!windowPanel) return;
  for (const Windows& w : windows) {
    if (w.panelObject.get() != windowPanel) continue;
    // windowsState still names the window being left here. Going on from the main menu settles the
    // car choice, so it is stored for the game; opening position 4 or 5 is only a detour and
    // stores nothing.
    if (windowsState == WindowsState::MainMenu && windowPanel != WindowAt(4) && windowPanel != WindowAt(5)) {
      PrefsStore::SetInt(DatabaseStrings::SelectedCar, carNum);
      SetActive(smartBanner, true);
    } else if (windowsState == WindowsState::EnviornmentSelection || windowsState == WindowsState::ModeSelection ||
               windowsState == WindowsState::LevelSelection) {
      SetActive(smartBanner, true);
    }
    windowsState = w.windowType;
    // This comes after the banner choices above, because leaving level selection for the settings
    // first switches the banner on and it has to end up hidden. isSettingOn makes SettingClick
    // ignore further taps until Back clears it.
    if (windowsState == WindowsState::SettingPanel) {
      isSettingOn = true;
      SetActive(smartBanner, false);
    }
    InsertAndShowInStack(w);
  }
}

// Hides the window on top, then pushes and shows the new one. The stack holds copies of the
// entries, and a hidden window stays on it so that popAndShowFromStack can bring it back.
void GameMainMenuManager::InsertAndShowInStack(const Windows& item) {
  if (windowIndex >= 0 && windowIndex < static_cast<int>(windowsStack.size()))
    SetActive(windowsStack[static_cast<size_t>(windowIndex)].panelObject, false);
  windowsStack.push_back(item);
  ++windowIndex;
  SetActive(windowsStack[static_cast<size_t>(windowIndex)].panelObject, true);
}

void GameMainMenuManager::popAndShowFromStack() {
  // The bottom window is not popped, so once a window has been opened there is one to show. With
  // windowIndex 0 the call does nothing; with 2 it hides entry 2, removes it and shows entry 1.
  if (windowIndex < 1 || windowIndex >= static_cast<int>(windowsStack.size())) return;
  SetActive(windowsStack[static_cast<size_t>(windowIndex)].panelObject, false);
  windowsStack.erase(windowsStack.begin() + windowIndex);
  --windowIndex;
  const Windows& top = windowsStack[static_cast<size_t>(windowIndex)];
  SetActive(top.panelObject, true);
  // The state has to follow the window now on top, since Back, Update and OpenNextWindowsObject
  // all decide by windowsState. The banner and isSettingOn are left to the caller.
  windowsState = top.windowType;
}

void GameMainMenuManager::Back() {
  isSettingOn = false;
  // The main menu has nothing to go back to, so Back opens the window at position 5 instead. From
  // any other window it pops one entry and then sets the banner to suit the window that reappears.
  if (windowsState == WindowsState::MainMenu) {
    OpenNextWindowsObject(WindowAt(5));
    SetActive(smartBanner, false);
    return;
  }
  if (windowIndex >= 1 && windowIndex < static_cast<int>(windowsStack.size())) {
    popAndShowFromStack();
    // windowIndex was at least 1 before the pop, so it is still a valid index here and names the
    // window that has just been shown.
    switch (windowsStack[static_cast<size_t>(windowIndex)].windowType) {
      case WindowsState::MainMenu: SetActive(smartBanner, false); break;
      case WindowsState::EnviornmentSelection:
      case WindowsState::ModeSelection:
      case WindowsState::LevelSelection: SetActive(smartBanner, true); break;
      default: break;
    }
  }
}

GameObject* GameMainMenuManager::GetWindowUsingWindowType(WindowsState windowsType) const {
  for (const Windows& w : windows)
    if (w.windowType == windowsType) return w.panelObject.get();
  return nullptr;
}

void GameMainMenuManager::SettingClick() {
  // Without this test a second tap would push the settings window twice, and the player would have
  // to go back twice to leave it.
  if (isSettingOn) return;
  OpenNextWindowsObject(WindowAt(4));
}

void GameMainMenuManager::ButtonSoundPlay() {
  if (soundManager) soundManager->ButtonSoundPlay();
}

void GameMainMenuManager::PlayOtherSound(int index) {
  if (soundManager) soundManager->PlayOtherSound(index);
}

void GameMainMenuManager::SetMusicVolume(float volume) {
  if (soundManager) soundManager->SetMusicVolume(volume);
}

void GameMainMenuManager::BikeSelectionInit() {
  // The two coroutines run side by side: the loading screen lasts for its own time and does not
  // wait for the showroom to finish loading.
  StartCoroutine(WaitForLoading(loadingWaitTime));
  StartCoroutine(LoadScene());
  // The panel is switched on directly, with no stack entry and no change of windowsState, so Back
  // knows nothing of this step.
  SetActive(GetWindowUsingWindowType(WindowsState::MainMenu), true);
}

sky::Routine GameMainMenuManager::WaitForLoading(float t_wait) {
  SetActive(Loading, true);
  float remaining = t_wait;
  // The test includes zero, so the screen stays for one wait more than the whole seconds given: 3
  // passes at 3, 2, 1 and 0, which is four waits of a second. A time of 0 still waits once, a
  // negative one not at all.
  while (remaining >= 0) {
    co_await sky::wait::Seconds{1};
    remaining -= 1;
  }
  SetActive(Loading, false);
  co_await sky::wait::NextFrame{};
}

sky::Routine GameMainMenuManager::LoadScene() {
  // The showroom is already there when the menu was loaded over it (tests).
  if (sky::SceneManager::GetSceneByName("AllCars")) co_return;
  // A negative build index means the scene cannot be loaded by the call below. The menu then goes
  // on without a showroom, which is why the car controls accept a null CarSelectionScene.
  if (sky::SceneManager::BuildIndexOf("AllCars") < 0) {
    sky::log::Warn("GameMainMenuManager: the scene \"AllCars\" is not in the build list; no showroom");
    co_return;
  }
  sky::AsyncOp op = sky::SceneManager::LoadSceneAsync(scenes::kAllCars, sky::LoadSceneMode::Additive);
  co_await op;
  // The scene is looked up again because it was not loaded when the coroutine began; the co_await
  // above resumes once the load operation is done.
  if (sky::Scene* s = sky::SceneManager::GetSceneByName("AllCars")) sky::SceneManager::SetActiveScene(s);
}

void GameMainMenuManager::Update() {
  // The highlights follow the graphics level down (a slow machine, the
  // player's LOW) and back up, without waiting for the next menu start.
  if (bool extras = graphics::ExtrasOn(); extras != extrasShown_) {
    extrasShown_ = extras;
    // LevelsInitilize goes first: it reloads the three unlock counts from the store, and the two
    // checks after it work from those members.
    LevelsInitilize();
    UnlockEnvCheck();
    UnlockModeCheck();
  }
  if (backgroundTransition && !bgImages.empty()) {
    int count = static_cast<int>(bgImages.size());
    // A change begins when the wait is over. In sequence three images go 0, 1, 2, 0; at random the
    // draw repeats until it differs from the image on show, which needs at least two images.
    if (k_bgTime > backgroundWaitTime) {
      changingBG = true;
      oldbgNumber = bgNumber;
      if (bG_SequenceType == BG_SequenceType::Sequence || count < 2) {
        // With one image there is no other to change to: it stays (the random
        // draw would never find a different index).
        bgNumber = bgNumber + 1 >= count ? 0 : bgNumber + 1;
      } else {
        do {
          bgNumber = sky::Random::Range(0, count);
        } while (bgNumber == oldbgNumber);
      }
      k_bgTime = 0;
    }
    // Cross-fades over several frames: the old image goes from opaque to clear while the new one
    // does the opposite, and only alpha moves, the grey tint being fixed. With a single image in
    // and out are the same object, so it is kept opaque and is not switched off at the end.
    if (changingBG) {
      sky::Image* in = bgNumber < count ? bgImages[static_cast<size_t>(bgNumber)].get() : nullptr;
      sky::Image* out = oldbgNumber < count ? bgImages[static_cast<size_t>(oldbgNumber)].get() : nullptr;
      constexpr float kGrey = 132.0f / 255.0f;
      if (in) in->gameObject()->SetActive(true);
      if (out && out != in) out->color = sky::Color(kGrey, kGrey, kGrey, sky::math::Lerp(1.0f, 0.0f, k_transitionTime));
      if (in) in->color = sky::Color(kGrey, kGrey, kGrey, out == in ? 1.0f : sky::math::Lerp(0.0f, 1.0f, k_transitionTime));
      // TransitionTime is the share of the fade added in each frame, not a duration. With 0.25 the
      // frames are drawn at 0, 0.25, 0.5, 0.75 and 1; the next value, 1.25, passes 1.1 and ends
      // the fade.
      k_transitionTime += TransitionTime;
      if (k_transitionTime > 1.1f) {
        if (out && out != in) out->gameObject()->SetActive(false);
        k_transitionTime = 0;
        changingBG = false;
      }
    }
    // The wait also counts while a fade is running, so backgroundWaitTime is measured from the
    // start of one change to the start of the next.
    k_bgTime += sky::Time::deltaTime();
  }
  // The device back key: the player's "Menu back" binding (Escape or
  // Backspace, the pad's B by default). A key a widget used (Escape in a
  // text field) never reaches here.
  if (sky::Controls::Pressed(sky::InputAction::MenuBack)) {
    // Back closes the topmost window only: the profile panels stand over the
    // stack. The first-run panel stays until it is accepted.
    ProfileHandler* ph = profileHandler.get();
    sky::GameObject* post = ph ? ph->postGameProfilePanel.get() : nullptr;
    sky::GameObject* pre = ph ? ph->preGameProfilePanel.get() : nullptr;
    if (post && post->activeInHierarchy())
      post->SetActive(false);
    else if (!(pre && pre->activeInHierarchy()))
      Back();
  }
  if (windowsState == WindowsState::LevelSelection) ShowVideoReady();
}

// A video still on its way (or none to be had) dims the marker: a tap then
// only asks for one, and the player can see why nothing plays.
void GameMainMenuManager::ShowVideoReady() {
  // levelsLockState is a count, so used as an index it names the first level still closed, the one
  // that carries the video marker. When every level is open it equals the number of buttons, and
  // there is no marker to dim.
  if (levelsLockState < 0 || levelsLockState >= static_cast<int>(levelsButtons.size())) return;
  GameObject* marker = Child(Child(levelsButtons[static_cast<size_t>(levelsLockState)].get(), 1), 0);
  auto* img = marker ? marker->GetComponent<sky::Image>() : nullptr;
  if (!img) return;
  GoogleAdMobController* ads = GoogleAdMobController::Instance.get();
  sky::Color c = img->color;
  c.a = ads && ads->rewardedReady() ? 1.0f : 0.35f;
  img->SetColor(c);
}

void GameMainMenuManager::OnDisable() { CancelInvoke("HideParticals"); }

// ---- 5.2 play flow --------------------------------------------------------------

void GameMainMenuManager::EnvSelection(int num) {
  selectdEnv = num;
  OpenNextWindowsObject(WindowAt(2));
  PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, num);
}

void GameMainMenuManager::ModeSelection(int mode) {
  // The name is set before LevelsInitilize, which writes it on every level button. selectedMode
  // must be assigned before that call too, because the mode is read back from the store there.
  _modeName = mode == 0 ? "Career" : mode == 1 ? "Gt Stunt" : "Mega Ramp";
  OpenNextWindowsObject(WindowAt(3));
  selectedMode = mode;  // the store's SelectedMode
  LevelsInitilize();
}

// Redraws the level buttons from the store in passes: lock all of them, open the earned ones,
// highlight the newest, then put the video marker on the next. With 10 buttons and a stored count
// of 3, levels 1 to 3 can be played, level 3 pulses, level 4 offers the video and levels 5 to 10
// stay locked.
void GameMainMenuManager::LevelsInitilize() {
  carrerLevelLockState = PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1);
  stuntLevelsLockState = PrefsStore::GetInt(DatabaseStrings::ModeStuntUnlockState, 1);
  megaRampLevelsLockState = PrefsStore::GetInt(DatabaseStrings::ModeMegaRampUnlockState, 1);
  int mode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  const std::string& key = DatabaseStrings::UnlockKeyForMode(mode);
  levelsLockState = mode == 0 ? carrerLevelLockState : mode == 1 ? stuntLevelsLockState : megaRampLevelsLockState;
  const int n = static_cast<int>(levelsButtons.size());
  if (n == 0) return;
  if (levelsLockState >= n) {
    // Every level open: the last one stays playable (a next-level marker on
    // it would block it and its video would unlock nothing).
    PrefsStore::SetInt(key, n);
    levelsLockState = n;
  }
  // Together with the limit above this keeps the count between 1 and n, in the store as well, so
  // the index levelsLockState - 1 used below is valid and at least one level can be played.
  if (levelsLockState <= 0) {
    PrefsStore::SetInt(key, 1);
    levelsLockState = 1;
  }
  for (int i = 0; i < n; ++i) {
    GameObject* b = levelsButtons[static_cast<size_t>(i)].get();
    if (!b) continue;
    SetText(Child(Child(b, 0), 1), "Level " + TwoDigits(i + 1));
    SetText(Child(Child(b, 2), 0), _modeName);
    SetPulse(b, false);
    if (auto* btn = b->GetComponent<sky::Button>()) btn->SetInteractable(false);
    // Child 1 is the lock overlay. Its child 0 is the video marker and its child 1 the sign of a
    // level that is simply closed; one of the two is shown at a time.
    GameObject* lock = Child(b, 1);
    SetActive(lock, true);
    SetActive(Child(lock, 0), false);
    SetActive(Child(lock, 1), true);
  }
  for (int i = 0; i < levelsLockState && i < n; ++i) {
    GameObject* b = levelsButtons[static_cast<size_t>(i)].get();
    if (!b) continue;
    SetActive(Child(b, 1), false);
    SetPulse(b, false);
    if (auto* btn = b->GetComponent<sky::Button>()) btn->SetInteractable(true);
    // Clearing the material takes the highlight off the level that was newest before the count
    // went up; the new top level gets it below.
    if (auto* img = b->GetComponent<sky::Image>()) img->SetMaterial(nullptr);
  }
  if (GameObject* top = levelsButtons[static_cast<size_t>(levelsLockState - 1)].get()) {
    SetPulse(top, true);
    if (auto* img = top->GetComponent<sky::Image>()) img->SetMaterial(graphics::ExtrasOn() ? envImageMaterial : nullptr);
  }
  if (levelsLockState < n) {
    if (GameObject* next = levelsButtons[static_cast<size_t>(levelsLockState)].get()) {
      GameObject* lock = Child(next, 1);
      SetActive(Child(lock, 0), true);
      SetActive(Child(lock, 1), false);
      // The button is still closed for play but has to accept taps, since a tap on it is what
      // leads levelSelection to the rewarded video.
      if (auto* btn = next->GetComponent<sky::Button>()) btn->SetInteractable(true);
    }
  }
}

// Opens the buttons from 0 up to and including highest, and marks the highest one with a pulse and
// the selected sprite. Nothing is locked here: buttons above highest keep the state they already
// have. A highest past the end of the list opens all buttons and marks none.
void GameMainMenuManager::OpenUnlocked(const std::vector<sky::Ref<sky::Button>>& buttons, int highest) {
  for (int i = 0; i <= highest && i < static_cast<int>(buttons.size()); ++i) {
    sky::Button* b = buttons[static_cast<size_t>(i)].get();
    if (!b) continue;
    b->SetInteractable(true);
    GameObject* g = b->gameObject();
    if (GameObject* hl = Child(g, 2))
      if (auto* img = hl->GetComponent<sky::Image>()) img->SetMaterial(graphics::ExtrasOn() ? envImageMaterial : nullptr);
    SetActive(Child(g, 3), false);
    if (i == highest) {
      SetButtonPulse(g, true);
      if (auto* img = g->GetComponent<sky::Image>(); img && buttonBackSpriteSelectd)
        img->SetSprite(buttonBackSpriteSelectd);
    }
  }
}

void GameMainMenuManager::UnlockEnvCheck() {
  int e;
  // The tests run from the largest reward down, so the first match decides, and stunt progress
  // outranks career progress. A career count of 7 with a stunt count of 1 gives 2, which opens
  // environments 0 to 2; a new player gets 0 and 1.
  if (stuntLevelsLockState >= 5) e = 4;
  else if (carrerLevelLockState >= career::kLevels) e = 3;
  else if (carrerLevelLockState >= 5) e = 2;
  else e = 1;
  OpenUnlocked(envButtons, e);
}

void GameMainMenuManager::UnlockModeCheck() {
  // A mode opens once the count of the mode before it reaches 10. The stunt count is tested first,
  // so 10 there opens all three modes whatever the career count is.
  int m = stuntLevelsLockState > 9 ? 2 : carrerLevelLockState > 9 ? 1 : 0;
  OpenUnlocked(modeButton, m);
}

void GameMainMenuManager::levelSelection(int num) {
  // num counts from 0 and levelsLockState is a count, so with 3 levels open 0 to 2 start the game
  // and 3 asks for the video. The reward opens the next level of the stored mode, whatever num
  // was.
  if (num < levelsLockState) {
    SetActive(smartBanner, false);
    levelNum = num;  // the store's SelectedLevel
    SetActive(Loading, true);
    sky::Time::SetTimeScale(1);
    FireBase_GA_EventCalls::LogEvents("Select_Level_", std::to_string(selectedMode), std::to_string(selectdEnv),
                                      std::to_string(num));
    ShowInterstitial();
    if (CarSelectionScene* s = CarSelectionScene::Insatnce()) s->DestroyForcefully();
    // The scene changes 5 s after the choice; with a fader the last second
    // of the wait is the fade to black.
    Invoke(&GameMainMenuManager::GoToGame, SceneFader::Current() ? 5 - SceneFader::kSeconds : 5);
    return;
  }
  if (GoogleAdMobController* ads = GoogleAdMobController::Instance.get()) {
    // The reward may arrive after the menu is gone, so the callback holds a Ref rather than a bare
    // pointer and does nothing when it has become null.
    sky::Ref<GameMainMenuManager> self = this;
    ads->ShowRewardedAd([self](const Reward& r) {
      if (GameMainMenuManager* m = self.get()) m->LevelAddReward(r);
    });
  }
}

void GameMainMenuManager::LevelAddReward(const Reward&) {
  int mode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  const std::string& key = DatabaseStrings::UnlockKeyForMode(mode);
  // A missing key counts as 1, as in LevelsInitilize, so the first reward gives 2. The conditional
  // expression below picks the member itself, so the assignment lands in the count of the current
  // mode.
  int v = PrefsStore::GetInt(key, 1) + 1;
  levelsLockState = v;
  (mode == 0 ? carrerLevelLockState : mode == 1 ? stuntLevelsLockState : megaRampLevelsLockState) = v;
  // The store must be written before LevelsInitilize, which reads the count back from it, limits
  // it to the number of buttons and redraws them. Environment and mode buttons are not refreshed
  // here.
  PrefsStore::SetInt(key, v);
  LevelsInitilize();
}

void GameMainMenuManager::ScrollIncButton() {
  if (!levelsScrollerReact) return;
  float x = levelsScrollerReact->horizontalNormalizedPosition();
  // A tap moves the row by a tenth of its whole range, from 0.3 to 0.4 for example, and does
  // nothing once the end is reached.
  if (x < 1) levelsScrollerReact->SetNormalizedPosition({x + 0.1f, 0.0f});
}

void GameMainMenuManager::ScrollDecButton() {
  if (!levelsScrollerReact) return;
  float x = levelsScrollerReact->horizontalNormalizedPosition();
  if (x > 0) levelsScrollerReact->SetNormalizedPosition({x - 0.1f, 0.0f});
}

void GameMainMenuManager::ShowInterstitial() {
  if (GoogleAdMobController* ads = GoogleAdMobController::Instance.get()) ads->ShowInterstitialAd();
}

void GameMainMenuManager::GoToGame() { SceneFader::Go(scenes::kGamePlay); }

// ---- 5.3 showroom controls --------------------------------------------------------

void GameMainMenuManager::Next() {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  if (!s || s->totalCars <= 0) return;
  // Wraps round at the end and repairs an index out of range: with 5 cars 3 goes to 4, and 4, 7 or
  // -1 go to 0.
  carNum = carNum + 1 >= s->totalCars || carNum < 0 ? 0 : carNum + 1;
  // The unlock check comes before ActiveCurrentBike, so the ownership that decides between Buy and
  // Play is read after it.
  s->CheckForNextCarToUnlock5Levels();
  ActiveCurrentBike();
}

void GameMainMenuManager::Prev() {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  if (!s || s->totalCars <= 0) return;
  // The mirror of Next: with 5 cars 3 goes to 2, and 0, -1 or 7 go to 4.
  carNum = carNum <= 0 || carNum >= s->totalCars ? s->totalCars - 1 : carNum - 1;
  s->CheckForNextCarToUnlock5Levels();
  ActiveCurrentBike();
}

// Puts the car carNum on the stand and refreshes its controls. The index is limited before its
// first use, so the car, the bars and the price all speak of the same vehicle. Without a showroom
// only the controls are refreshed.
void GameMainMenuManager::ActiveCurrentBike() {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  if (s) {
    // The stored choice may come from an install with more vehicles.
    if (s->totalCars > 0) carNum = std::clamp(carNum, 0, s->totalCars - 1);
    s->GenrateCar(carNum);
  }
  if (s) s->GenerateParticles();
  RefreshCarControls();
}

void GameMainMenuManager::RefreshCarControls() {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  SetCarSpecValues(carNum);
  if (IsVehicleOwned(carNum)) {
    SetActive(Buy, false);
    SetActive(Play, true);
  } else {
    SetActive(Buy, true);
    SetActive(Play, false);
    if (buyText) buyText->text = std::to_string(s ? s->GetCarPrice(carNum) : 0);
  }
  // The first car is free whatever the store says about ownership, so this comes last and
  // overrides the choice made above.
  if (carNum == 0) {
    SetActive(Buy, false);
    SetActive(Play, true);
    if (buyText) buyText->text = "";
  }
}

void GameMainMenuManager::SetCarSpecValues(int carIndex) {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  if (!s) return;
  CarSpeccificationValues v = s->GetCarinfoValues(carIndex);
  // Speed and braking are the car's own figures in units a player knows;
  // handling and grip are blends with no unit of their own, so those bars
  // carry their rating out of 100 alone (a "WATT" of grip would mislead).
  auto show = [](const sky::Ref<sky::Slider>& slider, const sky::Ref<sky::Text>& text, float value,
                 const std::string& figure) {
    // The slider only displays a figure here, so it is set without notifying its listeners.
    if (slider) slider->SetValueWithoutNotify(value);
    if (text) text->text = figure;
  };
  // Ratings are cut, not rounded: 0.725 shows as 72 and 0.05 as 05.
  auto rating = [](float value) { return TwoDigits(static_cast<int>(value * 100)); };
  // The bar takes the fraction and the text turns it back into a figure: a speed of 0.5 shows 200
  // km/h against the full 400, and a brake value of 0.45 shows 9 m/s² against the full 20.
  show(speedSlider, speedValueText, v.speed,
       std::to_string(static_cast<int>(std::lround(v.speed * CarSelectionScene::kFullSpeedKmh))) + " km/h");
  show(handlingSlider, handlingValueText, v.handling, rating(v.handling));
  show(brakeSlider, brakeValueText, v.brake,
       std::to_string(static_cast<int>(std::lround(v.brake * CarSelectionScene::kFullBrakeMs2))) + " m/s\u00b2");
  show(gripSlider, gripValueText, v.grip, rating(v.grip));
}

void GameMainMenuManager::ChnageButtonLockState(bool lockState) {
  // The flag means locked, so it is inverted for the buttons: true stops the player from changing
  // cars.
  for (auto& b : carChangeButtons)
    if (b) b->SetInteractable(!lockState);
}

void GameMainMenuManager::BuyBike() {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  int price = s ? s->GetCarPrice(carNum) : 0;
  // The price and the car in one write: a kill between two writes used to
  // take the coins and leave the car unbought. A car already owned is not
  // paid for twice (a tap that reached Buy as it turned to Play).
  VehiclePurchase bought = BuyVehicle(carNum, price);
  // Too few coins leave Buy in place and show the notice for 2 seconds. The other two results both
  // turn Buy into Play, but only a new purchase gets the sound and the congratulations.
  if (bought == VehiclePurchase::ShortOfCoins) {
    SetActive(lowMoneyText, true);
    Invoke(&GameMainMenuManager::HideLowCash, 2);
    return;
  }
  SetActive(Buy, false);
  SetActive(Play, true);
  if (bought == VehiclePurchase::AlreadyOwned) return;
  if (soundManager) soundManager->PlayOtherSound(0);
  SetActive(congratesText, true);
  Invoke(&GameMainMenuManager::HideParticals, 2);
}

void GameMainMenuManager::HideLowCash() { SetActive(lowMoneyText, false); }
// Despite its name this hides the congratulations text. BuyBike schedules it, and OnDisable
// cancels it by its registered name, so the string there must match the one in the registration.
void GameMainMenuManager::HideParticals() { SetActive(congratesText, false); }

void GameMainMenuManager::OnBikeSelectionFinish() {
  SetActive(Loading, true);
  sky::SceneManager::LoadScene(scenes::kMainMenu);
}

// ---- 5.5 profile -------------------------------------------------------------------

void GameMainMenuManager::ProfileAtStart() {
  // Indices from an older install (or a hand-edited store) that address past
  // the pictures of this build show the first picture instead.
  avatarIndex = PrefsStore::GetInt(DatabaseStrings::AvatarIndex, 0);
  if (avatarIndex < 0 || avatarIndex >= static_cast<int>(avatarSprites.size())) avatarIndex = 0;
  flagIndex = PrefsStore::GetInt(DatabaseStrings::FlagIndex, 0);
  if (flagIndex < 0 || flagIndex >= static_cast<int>(flagSprites.size())) flagIndex = 0;
  // A PreProfile of 0, or none stored, means that the first-run profile has not been completed, so
  // its panel is opened over the menu.
  if (PrefsStore::GetInt(DatabaseStrings::PreProfile, 0) == 0 && profileHandler) profileHandler->ShowProfile(0);
  if (playerAvtarImage) playerAvtarImage->SetSprite(GetPlayerAvatar());
  if (playerNameText)
    playerNameText->text = PrefsStore::HasKey(DatabaseStrings::PlayerName)
                               ? sky::LimitCharacters(PrefsStore::GetString(DatabaseStrings::PlayerName), kPlayerNameLimit)
                               // The name the profile panels offer: the menu and the
                               // panel must not name the player two ways.
                               : "PLAYER";
  if (playerFlagImage) playerFlagImage->SetSprite(GetFlag());
}

std::shared_ptr<sky::Sprite> GameMainMenuManager::GetPlayerAvatar() const {
  // The range is tested again because ProfileAtStart falls back to index 0, which is itself out of
  // range when the list of pictures is empty.
  if (avatarIndex < 0 || avatarIndex >= static_cast<int>(avatarSprites.size())) return nullptr;
  return avatarSprites[static_cast<size_t>(avatarIndex)];
}

std::shared_ptr<sky::Sprite> GameMainMenuManager::GetFlag() const {
  if (flagIndex < 0 || flagIndex >= static_cast<int>(flagSprites.size())) return nullptr;
  return flagSprites[static_cast<size_t>(flagIndex)];
}

void GameMainMenuManager::SetPlayerAvatar(int index) {
  // An index outside the list is ignored, so the last valid choice stays stored. The picture in
  // the menu does not change until PlayerProfileChange runs.
  if (index < 0 || index >= static_cast<int>(avatarSprites.size())) return;
  avatarIndex = index;
  PrefsStore::SetInt(DatabaseStrings::AvatarIndex, index);
}

std::string GameMainMenuManager::GetCountryName() const {
  return PrefsStore::HasKey(DatabaseStrings::CountryName) ? PrefsStore::GetString(DatabaseStrings::CountryName)
                                                           : "NO NAME";
}

int GameMainMenuManager::FindIndexOfFlag(const std::shared_ptr<sky::Sprite>& flagSprite) const {
  int found = -1;
  // Compares the shared sprite objects, not their pictures, so a separate copy of the same flag is
  // not found. A null flag gives -1, and if a sprite is listed twice the last position wins.
  for (size_t i = 0; i < flagSprites.size(); ++i)
    if (flagSprite && flagSprites[i] == flagSprite) found = static_cast<int>(i);
  return found;
}

void GameMainMenuManager::ProfileCountryRef(std::shared_ptr<sky::Sprite> countryFlag, const std::string& countryName,
                                            bool isPostGameProfile) {
  // The country name is stored even when the flag is not in the list; the flag index then keeps
  // its earlier value, so an unknown sprite cannot put -1 in the store.
  int i = FindIndexOfFlag(countryFlag);
  PrefsStore::SetString(DatabaseStrings::CountryName, countryName);
  if (i >= 0) {
    flagIndex = i;
    PrefsStore::SetInt(DatabaseStrings::FlagIndex, i);
  }
  if (isPostGameProfile && profileHandler) profileHandler->PostGameFlagChange(countryFlag, countryName);
}

void GameMainMenuManager::PlayerProfileChange(std::string playerName) {
  // The name is shortened before it is stored and shown, so the store and the menu hold the same
  // text. This is also the step that brings the avatar and the flag in the menu up to date with
  // indices chosen earlier.
  playerName = sky::LimitCharacters(playerName, kPlayerNameLimit);
  PrefsStore::SetString(DatabaseStrings::PlayerName, playerName);
  if (playerNameText) playerNameText->text = playerName;
  if (playerAvtarImage) playerAvtarImage->SetSprite(GetPlayerAvatar());
  if (playerFlagImage) playerFlagImage->SetSprite(GetFlag());
}

void GameMainMenuManager::ProfileInMianMenu_Button() {
  if (profileHandler) profileHandler->ShowProfile(1);
}

// ---- 5.6 links and exit --------------------------------------------------------------

void GameMainMenuManager::RateUs() { sky::Application::OpenURL(rateUsURL); }
void GameMainMenuManager::moreapp() { sky::Application::OpenURL(moreAppsURL); }
void GameMainMenuManager::Privacy() { sky::Application::OpenURL(privacyURL); }
void GameMainMenuManager::closeRateUs() { PrefsStore::SetInt("GameOpen", 2); }
void GameMainMenuManager::exitpanel() { SetActive(smartBanner, false); }
void GameMainMenuManager::nooo() { SetActive(smartBanner, true); }

void GameMainMenuManager::Exit() {
  // The event is logged before Quit, with the mode, environment and level last chosen.
  FireBase_GA_EventCalls::LogEvents("GAME_EXIT", std::to_string(selectedMode), std::to_string(selectdEnv),
                                    std::to_string(levelNum));
  sky::Application::Quit();
}
