// The menu's rules on small scenes built in code: the window stack and its
// banner, the background cycle, the sound manager's single instance and its
// effects, the showroom's free vehicle and the link parser.
#include <gtest/gtest.h>

#include <set>

#include "audio/sound_manager.h"
#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "menu/top_bar_manager.h"
#include "menu/vehicle_sel_camera_handler.h"
#include "platform/input/input.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "support/engine_fixture.h"

using sky::GameObject;
using sky::PrefsStore;

namespace {

// Gives each test an empty store, a fixed random seed and the static counters at zero, and builds
// the menu that several of them share.
class MenuTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::Close();
    PrefsStore::DeleteAll();
    sky::Random::InitState(11);
    // These two are static and outlive the scene, so a value left by one test would otherwise
    // reach the next.
    MyLevelManager::LevelIndexCheck = 0;
    GameMainMenuManager::carNum = 0;
  }
  void TearDown() override {
    PrefsStore::DeleteAll();
    EngineTest::TearDown();
  }
  // A menu with the six windows (all panels hidden) and a banner; Start runs
  // in the first frame.
  GameMainMenuManager* MakeMenu() {
    GameObject* g = GameObject::Create("Menu");
    auto* m = g->AddComponent<GameMainMenuManager>();
    // The order matters: the tests address windows by their place in this list, so 1 is the
    // environment selection and 3 the level list.
    const WindowsState types[] = {WindowsState::MainMenu,      WindowsState::EnviornmentSelection,
                                  WindowsState::ModeSelection, WindowsState::LevelSelection,
                                  WindowsState::SettingPanel,  WindowsState::Exit};
    for (WindowsState t : types) {
      GameObject* p = GameObject::Create("Panel" + std::to_string(static_cast<int>(t)));
      // Hidden from the start, so a panel that shows later was opened by the menu itself.
      p->SetActive(false);
      m->windows.push_back({t, p});
    }
    m->smartBanner = GameObject::Create("Banner");
    m->smartBanner->SetActive(false);
    return m;
  }
  static bool Shown(GameMainMenuManager* m, size_t i) { return m->windows[i].panelObject->activeSelf(); }
};

// Walks one menu through the play flow, settings and exit, checking after the moves that the stack
// index, the visible panel and the banner agree. Each part starts from the window the part before
// it left open, so the order of the calls matters.
TEST_F(MenuTest, StackAndBannerFollowTheWindows) {
  GameMainMenuManager* m = MakeMenu();
  Step();
  ASSERT_EQ(m->windowsState, WindowsState::MainMenu);
  EXPECT_EQ(m->windowIndex, 0);
  EXPECT_TRUE(Shown(m, 0));

  // Leaving the main menu for the play flow stores the vehicle on show.
  GameMainMenuManager::carNum = 1;
  m->OpenNextWindowsObject(m->windows[1].panelObject.get());
  // The default of -1 tells a missing key from vehicle 0.
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedCar, -1), 1);
  EXPECT_TRUE(m->smartBanner->activeSelf());
  EXPECT_FALSE(Shown(m, 0));
  // Each selection opens the next window, which puts the level list at index 3 above main menu,
  // environments and modes.
  m->EnvSelection(0);
  m->ModeSelection(2);
  EXPECT_EQ(m->_modeName, "Mega Ramp");
  ASSERT_EQ(m->windowsState, WindowsState::LevelSelection);

  // Settings from the level list, then Back: the list again, banner on.
  m->SettingClick();
  EXPECT_TRUE(m->isSettingOn);
  EXPECT_FALSE(m->smartBanner->activeSelf());
  int depth = m->windowIndex;
  m->SettingClick();  // already open: nothing
  EXPECT_EQ(m->windowIndex, depth);
  m->Back();
  EXPECT_EQ(m->windowsState, WindowsState::LevelSelection);
  EXPECT_FALSE(m->isSettingOn);
  EXPECT_TRUE(m->smartBanner->activeSelf());
  EXPECT_TRUE(Shown(m, 3));

  // Three steps undo the three windows opened above: level list, modes, environments.
  for (int i = 0; i < 3; ++i) m->Back();
  ASSERT_EQ(m->windowsState, WindowsState::MainMenu);
  EXPECT_FALSE(m->smartBanner->activeSelf());
  // Opening settings or exit from the main menu does not store the vehicle.
  PrefsStore::SetInt(DatabaseStrings::SelectedCar, 0);
  // With only the main menu on the stack, Back opens the exit window instead of popping; the next
  // Back closes it again. carNum was set to 1 earlier, so a wrong store here would turn the 0 into
  // 1.
  m->Back();
  EXPECT_EQ(m->windowsState, WindowsState::Exit);
  EXPECT_FALSE(m->smartBanner->activeSelf());
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedCar, -1), 0);
  m->Back();
  EXPECT_EQ(m->windowsState, WindowsState::MainMenu);
  EXPECT_EQ(m->windowIndex, 0);
  m->popAndShowFromStack();  // the bottom window stays
  EXPECT_EQ(m->windowIndex, 0);
  EXPECT_TRUE(Shown(m, 0));
  // A panel that is in no entry opens nothing.
  m->OpenNextWindowsObject(GameObject::Create("Stray"));
  EXPECT_EQ(m->windowIndex, 0);
}

// Runs the cycle with short times for both orders, with three images and with one. A single image
// leaves the random order no other picture to draw, so a search for a different one would never
// end.
TEST_F(MenuTest, BackgroundsCycleInOrderOrAtRandomAndOneImageNeverHangs) {
  struct Case {
    BG_SequenceType order;
    int images;
  };
  for (Case c : {Case{BG_SequenceType::Sequence, 3}, Case{BG_SequenceType::Random, 3},
                 Case{BG_SequenceType::Random, 1}, Case{BG_SequenceType::Sequence, 1}}) {
    engine->NewScene("Test");  // replaces the last case's scene
    GameMainMenuManager* m = MakeMenu();
    m->backgroundTransition = true;
    m->backgroundWaitTime = 0.5f;
    m->TransitionTime = 0.1f;
    m->bG_SequenceType = c.order;
    for (int i = 0; i < c.images; ++i) {
      GameObject* g = GameObject::Create("Bg" + std::to_string(i));
      m->bgImages.push_back(g->AddComponent<sky::Image>());
      // Only the first image starts visible, matching the 0 that opens the list of seen
      // backgrounds.
      g->SetActive(i == 0);
    }
    std::vector<int> seen{0};
    for (int f = 0; f < 600 && seen.size() < 8; ++f) {
      Step();
      // With three images a change of number is recorded. With one the number cannot change, so
      // frames in which a transition is running are recorded instead; either way the loop ends
      // after 600 frames at the latest.
      if (m->bgNumber != seen.back() || (c.images == 1 && m->changingBG)) seen.push_back(m->bgNumber);
    }
    if (c.images == 1) {
      EXPECT_EQ(m->bgNumber, 0);  // it stays, and the frame loop went on
      EXPECT_TRUE(m->bgImages[0]->gameObject()->activeSelf());
      continue;
    }
    ASSERT_GE(seen.size(), 5u);
    for (size_t i = 1; i < seen.size(); ++i) {
      EXPECT_NE(seen[i], seen[i - 1]);
      if (c.order == BG_SequenceType::Sequence) {
        // The sequence wraps after the last image: 0, 1, 2, then 0 again.
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3);
      }
    }
  }
}

// Both managers stay inactive until they are tagged and complete; the order of activation then
// decides which one is first.
TEST_F(MenuTest, OfTwoSoundManagersTheFirstStaysAndEffectsLiveAsLongAsTheirClip) {
  GameObject* a = GameObject::Create("First");
  a->tag = "SoundManager";
  a->SetActive(false);
  auto* first = a->AddComponent<SoundManager>();
  GameObject* b = GameObject::Create("Second");
  b->tag = "SoundManager";
  b->SetActive(false);
  b->AddComponent<SoundManager>();
  a->SetActive(true);
  b->SetActive(true);
  Step();
  EXPECT_NE(GameObject::Find("First"), nullptr);
  EXPECT_EQ(GameObject::Find("Second"), nullptr);

  first->buttonSoundClip = sky::AudioClip::FromSamples("click", std::vector<int16_t>(4410, 0), 1, 44100);  // 0.1 s
  first->OtherSoundsClip = {first->buttonSoundClip};
  first->ButtonSoundPlay();
  first->ButtonSoundPlay();
  // The list holds one clip, so 0 is the only valid index. Neither of these calls may add a source
  // to the two counted below.
  first->PlayOtherSound(1);  // past the list: nothing
  first->PlayOtherSound(-1);
  Step();
  EXPECT_EQ(GameObject::FindObjectsOfType<sky::AudioSource>().size(), 2u);
  // Twice the clip's 0.1 s, which leaves time for both finished sources to be removed.
  RunFor(0.2f);
  EXPECT_EQ(GameObject::FindObjectsOfType<sky::AudioSource>().size(), 0u);
  EXPECT_EQ(first->GetSoundString(3), "");
}

// Calls the check directly on an inactive showroom with four empty entries, since only the stored
// ownership keys and the move counter matter here.
TEST_F(MenuTest, TheFreeVehicleGoesToTheLowestUnownedAfterExactlyFiveMoves) {
  GameObject* g = GameObject::Create("Showroom");
  g->SetActive(false);
  auto* s = g->AddComponent<CarSelectionScene>();
  s->carsAssets.resize(4);
  s->totalCars = 4;
  // Car0 has no key either, yet the gift goes to Car2: the first vehicle is not treated as one
  // still to be won.
  PrefsStore::SetInt("Car1", 1);
  // Six is past the mark and gives nothing; the count must equal five. A gift sets it back to 0,
  // so the next one takes five new moves.
  MyLevelManager::LevelIndexCheck = 6;
  s->CheckForNextCarToUnlock5Levels();
  EXPECT_FALSE(PrefsStore::HasKey("Car2"));
  MyLevelManager::LevelIndexCheck = 5;
  s->CheckForNextCarToUnlock5Levels();
  EXPECT_EQ(PrefsStore::GetInt("Car2"), 1);
  EXPECT_FALSE(PrefsStore::HasKey("Car3"));
  EXPECT_EQ(MyLevelManager::LevelIndexCheck, 0);
  PrefsStore::SetInt("Car3", 1);
  MyLevelManager::LevelIndexCheck = 5;
  s->CheckForNextCarToUnlock5Levels();  // all owned: the counter stays
  EXPECT_EQ(MyLevelManager::LevelIndexCheck, 5);
}

// Each row sits on or just beside a threshold. Career progress opens a third environment at 5, a
// second mode at 10 and a fourth environment at 20; stunt progress opens all five environments at
// 5 and all three modes at 10. The test counts open buttons and does not check which ones they
// are.
TEST_F(MenuTest, StoredProgressOpensEnvironmentsAndModesAtTheirThresholds) {
  const struct {
    int career, stunt;
    int envsOpen, modesOpen;
  } cases[] = {
      {1, 1, 2, 1},  {4, 1, 2, 1},  {5, 1, 3, 1},   {9, 1, 3, 1},   {10, 1, 3, 2},
      {19, 1, 3, 2}, {20, 1, 4, 2}, {1, 4, 2, 1},   {1, 5, 5, 1},   {1, 9, 5, 1},
      {1, 10, 5, 3}, {20, 20, 5, 3},
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << "career " << c.career << " stunt " << c.stunt);
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, c.career);
    PrefsStore::SetInt(DatabaseStrings::ModeStuntUnlockState, c.stunt);
    // The stored progress has to be in place before the frame below, in which the menu starts and
    // opens its buttons.
    GameMainMenuManager* m = MakeMenu();
    auto addButtons = [](std::vector<sky::Ref<sky::Button>>& into, int n, const char* name) {
      for (int i = 0; i < n; ++i) {
        auto* b = GameObject::Create(name + std::to_string(i))->AddComponent<sky::Button>();
        // Closed at first, so the count holds only what the menu opened.
        b->SetInteractable(false);
        into.push_back(b);
      }
    };
    addButtons(m->envButtons, 5, "Env");
    addButtons(m->modeButton, 3, "Mode");
    Step();
    auto open = [](const std::vector<sky::Ref<sky::Button>>& bs) {
      int n = 0;
      for (const auto& b : bs) n += b->interactable ? 1 : 0;
      return n;
    };
    EXPECT_EQ(open(m->envButtons), c.envsOpen);
    EXPECT_EQ(open(m->modeButton), c.modesOpen);
    // The old menu goes before the next case builds its own. Its buttons stay in the scene, but
    // each case counts only those in its own menu's lists.
    GameObject::Destroy(m->gameObject());
    Step();
  }
}

// The name is what stands between the last slash and the last dot after it. Without such a dot the
// result is empty, even though the host name has dots; without a slash the name starts at the
// beginning.
TEST_F(MenuTest, PackageNameFromALink) {
  struct Case {
    const char* link;
    const char* id;
  };
  for (Case c : {Case{"https://cdn.example.org/icons/a.b.c.png?v=2", "a.b.c"},
                 Case{"https://cdn.example.org/icons/com.game.ramp.jpg", "com.game.ramp"},
                 Case{"https://cdn.example.org/icons/noext", ""}, Case{"plain.name.png", "plain.name"}})
    EXPECT_EQ(AdIconsData(c.link).appIdentifier, c.id) << c.link;
}

TEST_F(MenuTest, OrbitCameraKeepsItsPitchInsideTheLimitsAndSettlesAtItsDistance) {
  struct Clamp {
    float angle, want;
  };
  // Whole turns come off before the limits apply. 370 shows it: it wraps to 10, while clamping
  // alone would give 60. -370 wraps to -10 and is then raised to 10.
  for (Clamp c : {Clamp{-370, 10}, Clamp{370, 10}, Clamp{30, 30}, Clamp{75, 60}, Clamp{-5, 10}})
    EXPECT_FLOAT_EQ(VehicleSelCameraHandler::ClampAngle(c.angle, 10, 60), c.want) << c.angle;
  GameObject* target = GameObject::Create("Target");
  GameObject* cam = GameObject::Create("Cam");
  cam->transform()->SetPosition({0, 2, -5});
  auto* h = cam->AddComponent<VehicleSelCameraHandler>();
  h->target = target->transform();
  h->updatePosition = true;
  Step();
  // The joystick held fully up lowers the wanted pitch, down to the limit.
  sky::Input::SetVirtualAxis("Vertical", 1);
  // Two seconds at full deflection are enough to reach the limit from the starting pitch. The test
  // sets no limits, so 10 and 60 are the component's own.
  RunFor(2);
  EXPECT_FLOAT_EQ(h->y, 10);
  sky::Input::SetVirtualAxis("Vertical", -1);
  RunFor(2);
  EXPECT_FLOAT_EQ(h->y, 60);
  // Releasing the axis ends the pitch change, so the camera can come to rest before its distance
  // is measured.
  sky::Input::SetVirtualAxis("Vertical", 0);
  RunFor(3);
  // No wall in the way: it settles on the orbit radius round the look point.
  sky::Vec3 look = target->transform()->position() + sky::Vec3(0, 1, 0);
  EXPECT_NEAR(sky::math::Distance(cam->transform()->position(), look), h->cameraDistance, 0.05f);
  // A vehicle standing still does not sway the view: the camera stays where it settled
  // (the sway alone would move it by about 4 cm at this distance).
  sky::Vec3 settled = cam->transform()->position();
  for (int i = 0; i < 30; ++i) {
    Step();
    // The 2 mm allowed here is far below the 4 cm of the sway, so a sway left running would fail
    // within these 30 frames.
    ASSERT_NEAR(sky::math::Distance(cam->transform()->position(), settled), 0.0f, 0.002f) << "frame " << i;
  }
  // The sway itself swings between -angle/2 and +angle/2.
  float lo = 1e9f, hi = -1e9f;
  // The motion follows the clock, so each sample needs its own frame. With an angle of 1 the ends
  // are -0.5 and 0.5; the tolerance of 0.1 is there because no frame has to fall exactly on a
  // peak.
  for (int i = 0; i < 200; ++i) {
    Step();
    float m = VehicleSelCameraHandler::CameraMotion(2, 1);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  EXPECT_NEAR(lo, -0.5f, 0.1f);
  EXPECT_NEAR(hi, 0.5f, 0.1f);
}

}  // namespace
