// A desktop player's controls in a real level: the real engine and services,
// the gameplay scene from content, input through the same SDL event path a
// keyboard or a plugged-in pad takes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>

#include "platform/analytics/analytics.h"
#include "platform/app/controls_store.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/controls_panel.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_service.h"
#include "play/auto_driver.h"
#include "play/game_action_manager.h"
#include "play/desktop_input.h"
#include "play/hud_listner_controller.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/global_script.h"

namespace fs = std::filesystem;
using sky::Controls;
using sky::InputAction;
using sky::InputBinding;
using sky::PrefsStore;

namespace {

class DesktopFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("skyramp-desktop-e2e-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
    sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
    sky::Application::SetHeadless(true);
    PrefsStore::Open(data_.string());
    sky::Analytics::Open(data_.string());
    GlobalScript::CheckPointTrigger = false;
    GlobalScript::LastCheckPointPos = {};
    MyLevelManager::updatedLevelIndex = 0;
    MyLevelManager::LevelIndexCheck = 0;
    AutoDriver::engaged = false;
    sky::app::LoadStoredControls();
    StartEngine();
  }
  void TearDown() override {
    StopEngine();
    sky::app::StopStoringControls();
    Controls::ResetToDefaults();
    sky::Analytics::Close();
    PrefsStore::Close();
    sky::Assets::ClearCache();
    fs::remove_all(data_);
  }
  void StartEngine() {
    engine_ = std::make_unique<sky::Engine>();
    services_ = std::make_unique<sky::app::Services>();
    sky::app::Options o;
    o.headless = true;
    std::string err;
    ASSERT_TRUE(services_->Start(*engine_, o, err)) << err;
  }
  void StopEngine() {
    services_.reset();
    engine_.reset();
  }
  void Load(int mode) {
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, mode);
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
  }
  void Frame() { engine_->Frame(1.0f / 60.0f); }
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
  static GameActionManager* Gam() { return GameActionManager::instance.get(); }
  static bool HudOn() { return Gam() && Gam()->Ui_Canves && Gam()->Ui_Canves->activeInHierarchy(); }
  static sky::Vec3 CarPos() { return Gam()->selectedVehicle->transform()->position(); }
  // The pedals' own captions are what these flows read: they stay up, as on
  // a touch screen, instead of hiding once the pad drives.
  static void KeepTouchControls() {
    if (auto* d = sky::GameObject::FindObjectOfType<DesktopInput>()) d->touchControls.clear();
  }
  void WaitForControl() {
    ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
    ASSERT_TRUE(RunUntil(HudOn, 40));  // the intro's half speed stretches the count
  }

  fs::path data_;
  std::unique_ptr<sky::Engine> engine_;
  std::unique_ptr<sky::app::Services> services_;
};

// On a desktop the pedals and steering buttons only cover the view: a key
// that drives hides them, and the first touch brings them back.
TEST_F(DesktopFlow, TouchControlsHideOnceAKeyDrivesAndComeBackAtATouch) {
  Load(0);
  WaitForControl();
  const char* controls[] = {"Gas", "Brake", "LeftSteer", "RightSteer", "Handbrake", "NOS"};
  auto shown = [&](bool want) {
    for (const char* c : controls) {
      sky::Transform* t = sky::GameObject::Find("HUD")->transform()->Find(c);
      if (!t || t->gameObject()->activeInHierarchy() != want) return false;
    }
    return true;
  };
  EXPECT_TRUE(shown(true));  // a touch screen shows them from the start
  sky::Input::SimulateKeyDown(sky::KeyCode::A);
  Frame();
  sky::Input::SimulateKeyUp(sky::KeyCode::A);
  Frame();
  EXPECT_TRUE(shown(false));
  EXPECT_TRUE(sky::GameObject::Find("HUD")->transform()->Find("Pause")->gameObject()->activeInHierarchy());
  sky::Input::SimulatePointerDown(0, {640, 360});
  Frame();
  sky::Input::SimulatePointerUp(0, {640, 360});
  Frame();
  EXPECT_TRUE(shown(true));
}

// Each panel answers its first Enter with its main action.
TEST_F(DesktopFlow, EnterOnThePausePanelResumes) {
  Load(0);
  WaitForControl();
  GameActionManager::instance->Pause();
  RunFor(0.5f);  // the panel pops up
  ASSERT_EQ(sky::Time::timeScale(), 0.0f);
  sky::Input::SimulateKeyDown(sky::KeyCode::Return);
  Frame();
  sky::Input::SimulateKeyUp(sky::KeyCode::Return);
  Frame();
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_FALSE(GameActionManager::instance->pausePannal->activeInHierarchy());
}

TEST_F(DesktopFlow, GasBoundToAnotherKeyIsStoredAndDrivesTheCar) {
  // The player moves gas from W (and Up) to K on the controls page.
  Controls::Set(InputAction::Gas, 0, InputBinding::Key(sky::KeyCode::K));
  Controls::Set(InputAction::Gas, 1, {});
  EXPECT_EQ(PrefsStore::GetString("Controls.Gas"), "Key:K,,Axis:RightTrigger+");

  // The next start reads it back from the store.
  sky::app::StopStoringControls();
  Controls::ResetToDefaults();
  sky::app::LoadStoredControls();
  ASSERT_EQ(Controls::Get(InputAction::Gas)[0], InputBinding::Key(sky::KeyCode::K));

  Load(0);
  WaitForControl();
  sky::Vec3 start = CarPos();
  sky::Input::SimulateKeyDown(sky::KeyCode::W);  // the old key does nothing now
  RunFor(2);
  EXPECT_EQ(HUDListnerController::gasInput, 0.0f);
  EXPECT_LT((CarPos() - start).z, 0.5f);
  sky::Input::SimulateKeyUp(sky::KeyCode::W);

  sky::Input::SimulateKeyDown(sky::KeyCode::K);
  RunFor(2);
  EXPECT_EQ(HUDListnerController::gasInput, 1.0f);
  EXPECT_GT((CarPos() - start).z, 3.0f);
  sky::Input::SimulateKeyUp(sky::KeyCode::K);
  Frame();
  EXPECT_EQ(HUDListnerController::gasInput, 0.0f);
}

TEST_F(DesktopFlow, ControlsPageInThePausePanelRebindsMarksConflictsAndResets) {
  Load(0);
  WaitForControl();
  auto at = [](const std::string& path) -> sky::GameObject* {
    sky::Transform* t = sky::GameObject::Find("Panels")->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  };
  auto click = [&](const std::string& path) {
    sky::GameObject* g = at(path);
    ASSERT_NE(g, nullptr) << path;
    g->GetComponent<sky::Button>()->onClick.Invoke();
  };
  sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
  Frame();
  sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
  ASSERT_TRUE(Gam()->pausePannal->activeInHierarchy());
  click("PausePanel/Controls");
  sky::GameObject* page = at("ControlsPage");
  ASSERT_TRUE(page->activeInHierarchy());
  auto* panel = page->GetComponent<sky::ControlsPanel>();
  EXPECT_EQ(at("ControlsPage/Gas/Slot0/Label")->GetComponent<sky::Text>()->text, "W");

  // Click the slot, then press the new key: the click's own frame binds nothing.
  click("ControlsPage/Gas/Slot0");
  EXPECT_TRUE(panel->listening());
  Frame();
  sky::Input::SimulateKeyDown(sky::KeyCode::K);
  Frame();
  sky::Input::SimulateKeyUp(sky::KeyCode::K);
  EXPECT_FALSE(panel->listening());
  EXPECT_EQ(Controls::Get(InputAction::Gas)[0], InputBinding::Key(sky::KeyCode::K));
  EXPECT_EQ(PrefsStore::GetString("Controls.Gas").rfind("Key:K,", 0), 0u);
  EXPECT_EQ(at("ControlsPage/Gas/Slot0/Label")->GetComponent<sky::Text>()->text, "K");

  // The same key on nitro: both slots turn red and the page says why.
  click("ControlsPage/Nitro/Slot0");
  Frame();
  sky::Input::SimulateKeyDown(sky::KeyCode::K);
  Frame();
  sky::Input::SimulateKeyUp(sky::KeyCode::K);
  EXPECT_TRUE(Controls::HasConflicts());
  EXPECT_NE(panel->status().find("Gas"), std::string::npos) << panel->status();
  EXPECT_NE(panel->status().find("Nitro"), std::string::npos) << panel->status();
  sky::Color red = at("ControlsPage/Gas/Slot0")->GetComponent<sky::Image>()->color;
  EXPECT_GT(red.r, red.g * 2);

  // Escape while listening cancels and leaves the binding alone.
  click("ControlsPage/Pause/Slot0");
  Frame();
  sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
  Frame();
  sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
  EXPECT_FALSE(panel->listening());
  EXPECT_EQ(Controls::Get(InputAction::Pause)[0], InputBinding::Key(sky::KeyCode::Escape));

  click("ControlsPage/ResetToDefaults");
  EXPECT_FALSE(Controls::HasConflicts());
  EXPECT_EQ(PrefsStore::GetString("Controls.Gas"), "Key:W,Key:UpArrow,Axis:RightTrigger+");
  Frame();
  EXPECT_TRUE(panel->status().empty());
  click("ControlsPage/Back");
  EXPECT_FALSE(page->activeSelf());
  EXPECT_TRUE(Gam()->pausePannal->activeInHierarchy());  // back on the pause panel
}

// SDL's virtual joystick stands in for a pad on a cable: it goes through
// SDL's controller database, its hot-plug events and the input service.
class VirtualPad {
 public:
  // The vendor and product ids are what SDL tells the pad's family by.
  bool Plug(Uint16 vendor = 0, Uint16 product = 0) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.vendor_id = vendor;
    d.product_id = product;
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Test Pad";
    index_ = SDL_JoystickAttachVirtualEx(&d);
    if (index_ < 0) return false;
    js_ = SDL_JoystickOpen(index_);
    if (!js_) return false;
    // A trigger at rest is the axis' low end.
    SDL_JoystickSetVirtualAxis(js_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(js_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    return true;
  }
  void Trigger(bool pressed) {
    SDL_JoystickSetVirtualAxis(js_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                               pressed ? SDL_JOYSTICK_AXIS_MAX : SDL_JOYSTICK_AXIS_MIN);
  }
  void Unplug() {
    if (js_) SDL_JoystickClose(js_);
    js_ = nullptr;
    if (index_ >= 0) {
      // Device indices shift as pads come and go; find ours among the virtual ones.
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    }
    index_ = -1;
  }
  ~VirtualPad() { Unplug(); }

 private:
  int index_ = -1;
  SDL_Joystick* js_ = nullptr;
};

TEST_F(DesktopFlow, GamepadUnpluggedAndPluggedBackMidLevelKeepsWorking) {
  // The input service pumps SDL's events once SDL's video is up, as with a window.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  Load(0);
  WaitForControl();
  KeepTouchControls();
  ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));

  VirtualPad pad;
  ASSERT_TRUE(pad.Plug()) << SDL_GetError();
  ASSERT_TRUE(RunUntil(sky::Input::gamepadConnected, 1));
  pad.Trigger(true);
  sky::Vec3 start = CarPos();
  RunFor(2);
  EXPECT_EQ(HUDListnerController::gasInput, 1.0f);
  EXPECT_TRUE(sky::GamepadInfo::inUse());
  EXPECT_EQ(Controls::ShownName(InputAction::Gas), "RT");
  auto gasLabel = [] {
    return sky::GameObject::Find("HUD")->transform()->Find("Gas/Label")->gameObject()->GetComponent<sky::Text>()->text;
  };
  EXPECT_EQ(gasLabel(), "GAS\n(RT)");  // the HUD speaks the pad's language
  EXPECT_GT((CarPos() - start).z, 3.0f);

  // Pulled out with the trigger held: the throttle must not stay open.
  pad.Unplug();
  ASSERT_TRUE(RunUntil([] { return !sky::Input::gamepadConnected(); }, 1));
  Frame();
  EXPECT_EQ(HUDListnerController::gasInput, 0.0f);
  EXPECT_FALSE(sky::GamepadInfo::inUse());
  EXPECT_EQ(Controls::ShownName(InputAction::Gas), "W");
  Frame();
  EXPECT_EQ(gasLabel(), "GAS\n[W]");

  // Plugged back in, the same level drives on with it.
  ASSERT_TRUE(pad.Plug()) << SDL_GetError();
  ASSERT_TRUE(RunUntil(sky::Input::gamepadConnected, 1));
  pad.Trigger(true);
  RunFor(0.5f);
  EXPECT_EQ(HUDListnerController::gasInput, 1.0f);
  pad.Trigger(false);
  RunFor(0.2f);
  EXPECT_EQ(HUDListnerController::gasInput, 0.0f);
  pad.Unplug();
  StopEngine();  // closes the pad before SDL's video goes
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

TEST_F(DesktopFlow, HudDrawsEachPadFamilysGlyphsAndKeysAsText) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  Load(0);
  WaitForControl();
  KeepTouchControls();
  auto* ui = engine_->FindService<sky::UIService>();
  ASSERT_TRUE(ui);
  ui->SetDrawWithoutWindow(true);  // record what is drawn
  Frame();
  auto label = [](const char* path) {
    return sky::GameObject::Find("HUD")->transform()->Find(path)->gameObject()->GetComponent<sky::Text>();
  };
  sky::Text* gas = label("Gas/Label");
  sky::Text* handbrake = label("Handbrake/Label");
  // What the last frame drew for a text: its glyph and the box it covered.
  auto drawn = [&](const sky::Text* t) -> const sky::UIDrawnItem* {
    for (const sky::UIDrawnItem& d : ui->drawn())
      if (d.graphic == t) return &d;
    return nullptr;
  };
  const sky::UIDrawnItem* keyboardGas = drawn(gas);
  ASSERT_TRUE(keyboardGas);
  sky::Rect keyInk = keyboardGas->ink;
  EXPECT_EQ(keyboardGas->glyph, "");

  struct Case {
    const char* pad;
    Uint16 vendor, product;
    const char* gas;        // the right trigger
    const char* handbrake;  // the west face button
  };
  const Case cases[] = {
      {"Xbox One", 0x045e, 0x02ea, "Xbox RT", "Xbox X"},
      {"DualShock 4", 0x054c, 0x09cc, "PlayStation R2", "PlayStation Square"},
      {"Switch Pro", 0x057e, 0x2009, "Nintendo ZR", "Nintendo Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    VirtualPad pad;
    ASSERT_TRUE(pad.Plug(c.vendor, c.product)) << SDL_GetError();
    ASSERT_TRUE(RunUntil(sky::Input::gamepadConnected, 1));
    pad.Trigger(true);
    RunFor(0.2f);
    pad.Trigger(false);
    RunFor(0.1f);
    ASSERT_TRUE(sky::GamepadInfo::inUse());
    const sky::UIDrawnItem* d = drawn(gas);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->glyph, c.gas);
    EXPECT_EQ(sky::PadGlyphId(handbrake->glyph), c.handbrake);
    // The glyph stands where the name stood: the same line, no wider than the caption's box.
    EXPECT_NEAR(d->ink.y, keyInk.y, 1.0f);
    EXPECT_NEAR(d->ink.height, keyInk.height, 1.0f);
    EXPECT_GT(d->ink.width, 0.0f);

    // A key pressed: back to the key's name in letters.
    sky::Input::SimulateKeyDown(sky::KeyCode::LeftArrow);
    Frame();
    sky::Input::SimulateKeyUp(sky::KeyCode::LeftArrow);
    Frame();
    ASSERT_FALSE(sky::GamepadInfo::inUse());
    EXPECT_EQ(gas->text, "GAS\n[W]");
    EXPECT_TRUE(gas->glyph.empty());
    ASSERT_TRUE(drawn(gas));
    EXPECT_EQ(drawn(gas)->glyph, "");
    pad.Unplug();
    ASSERT_TRUE(RunUntil([] { return !sky::Input::gamepadConnected(); }, 1));
  }
  StopEngine();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// A player's start, windowed (offscreen here): what it prints is what a
// player reads, so no sound-library chatter (this machine has no sound card)
// and nothing twice; the same lines land in the log file.
TEST(DesktopStart, APlayersStartSaysLittleAndKeepsItsLog) {
  fs::path dir = fs::temp_directory_path() / ("skyramp-start-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string cmd = "SDL_VIDEODRIVER=offscreen XDG_STATE_HOME=" + (dir / "state").string() +
                    " " SKY_BINARY_DIR "/skyramp --seconds 0.2 --fps 20 --data " + (dir / "data").string() + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  ASSERT_EQ(::pclose(p), 0) << out;
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
  EXPECT_EQ(out.find("AL lib"), std::string::npos) << out;
  EXPECT_EQ(out.find("[ALSOFT]"), std::string::npos) << out;
  std::istringstream lines(out);
  int sound = 0, total = 0;
  for (std::string l; std::getline(lines, l); ++total)
    if (l.rfind("sound:", 0) == 0) ++sound;
  EXPECT_LE(sound, 1) << out;
  EXPECT_LE(total, 3) << out;  // the window, the sound device if missing, little else
  std::ifstream log(dir / "state/skyramp/skyramp.log");
  std::stringstream logged;
  logged << log.rdbuf();
  EXPECT_EQ(logged.str(), out);
  fs::remove_all(dir);
}

}  // namespace
