// The HUD's button semantics, the input source contract with the vehicle
// controller, the level timer, and the desktop keyboard and gamepad mapping.
#include <gtest/gtest.h>

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/desktop_input.h"
#include "play/game_action_manager.h"
#include "play/play_fixture.h"

using HUD = HUDListnerController;

namespace {

// Tests the HUD on a few objects built by hand, with no game scene loaded. Button handlers turn
// presses into the HUD's static input values, and the vehicle controller takes them from the HUD
// as its input source. The desktop tests further down add a DesktopInput component, which turns
// simulated keys, triggers and sticks into those same values, so both routes are checked at the
// same place. Cameras, cars and managers are created only by the tests that need them. Most
// effects appear only after a step, since the components work per frame.
class HudTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    hudObj = sky::GameObject::Create("HUD");
    // The HUD stays inactive until its time text is attached, so that it does not wake up without
    // it.
    hudObj->SetActive(false);
    hud = hudObj->AddComponent<HUD>();
    sky::GameObject* t = sky::GameObject::Create("Time", hudObj->transform());
    hud->timeTxt = t->AddComponent<sky::Text>();
    hudObj->SetActive(true);
  }
  void TearDown() override {
    // Simulated input is global; a key left down here would still be held in the next test.
    sky::Input::Reset();
    PlayTest::TearDown();
  }
  sky::GameObject* hudObj = nullptr;
  HUD* hud = nullptr;
};

TEST_F(HudTest, BecomesTheVehiclesInputSourceAndLetsGoWhenDestroyed) {
  EXPECT_EQ(HUD::instance.get(), hud);
  EXPECT_EQ(sky::VehicleController::inputSource(), hud);
  sky::GameObject* car = sky::GameObject::Create("Car");
  car->AddComponent<sky::Rigidbody>();
  auto* vc = car->AddComponent<sky::VehicleController>();
  hud->WriteNitro(0);
  hud->OnPress_Gas();
  hud->OnPress_LeftSteer();
  hud->OnPress_Handbrake();
  Step();
  // One step carries the held buttons to the controller unchanged, including the handbrake's 10,
  // which is not scaled down to 1.
  EXPECT_EQ(vc->throttleInput, 1.0f);
  EXPECT_EQ(vc->steerInput, -1.0f);
  EXPECT_EQ(vc->handbrakeInput, 10.0f);
  EXPECT_FLOAT_EQ(HUD::nosValue, vc->NoS);  // written back every frame
  // A destroyed HUD must withdraw as the input source, or controllers would go on reading from an
  // object that no longer exists.
  sky::GameObject::Destroy(hudObj);
  Step();
  EXPECT_EQ(sky::VehicleController::inputSource(), nullptr);
  EXPECT_FALSE(HUD::instance);
}

TEST_F(HudTest, ButtonsSetTheFiveInputs) {
  // The operations go through a plain function pointer: GCC 12's sanitizer
  // misreads calls through member pointers kept in a local table.
  using Op = void (*)(HUD*);
  // Each row gives one operation and the five values expected after it. The rows build on each
  // other, so their order matters: nitro released with no gas held drops gas to 0, but released
  // while gas is held leaves it at 1. The HUD must therefore remember the held gas button apart
  // from the gas value it puts out.
  const struct {
    Op op;
    float gas, brake, handbrake, steer, nos;
  } steps[] = {
      {[](HUD* h) { h->OnPress_NOS(); }, 1, 0, 0, 0, 1},          // nitro alone drives
      {[](HUD* h) { h->OnRelease_NOS(); }, 0, 0, 0, 0, 0},
      {[](HUD* h) { h->OnPress_Gas(); }, 1, 0, 0, 0, 0},
      {[](HUD* h) { h->OnPress_NOS(); }, 1, 0, 0, 0, 1},
      {[](HUD* h) { h->OnRelease_NOS(); }, 1, 0, 0, 0, 0},        // gas still held
      {[](HUD* h) { h->OnPress_LeftSteer(); }, 1, 0, 0, -1, 0},
      {[](HUD* h) { h->OnPress_RightSteer(); }, 1, 0, 0, 1, 0},   // both held
      {[](HUD* h) { h->OnRelease_Steer1(); }, 1, 0, 0, 0, 0},     // either release centres
      {[](HUD* h) { h->OnPress_Handbrake(); }, 1, 0, 10, 0, 0},
      {[](HUD* h) { h->OnRelease_Handbrake(); }, 1, 0, 0, 0, 0},
      {[](HUD* h) { h->OnPress_Brake(); }, 1, 1, 0, 0, 0},
      {[](HUD* h) { h->OnRelease_Brake(); }, 1, 0, 0, 0, 0},
      {[](HUD* h) { h->OnRelease_Gas(); }, 0, 0, 0, 0, 0},
      {[](HUD* h) { h->OnPress_SkipStartAnimation(); }, 0, 0, 0, 0, 0},  // holds nothing for the player
      {[](HUD* h) { h->OnPress_Gas(); }, 1, 0, 0, 0, 0},
  };
  int i = 0;
  for (auto s : steps) {
    SCOPED_TRACE(i++);
    s.op(hud);
    EXPECT_EQ(HUD::gasInput, s.gas);
    EXPECT_EQ(HUD::brakeInput, s.brake);
    EXPECT_EQ(HUD::handbrakeInput, s.handbrake);
    EXPECT_EQ(HUD::steerInput, s.steer);
    EXPECT_EQ(HUD::nosInput, s.nos);
  }
  // The last row left the gas button down, so hiding the HUD has a held input to let go of.
  EXPECT_TRUE(hud->gasPressed);
  hudObj->SetActive(false);  // a hidden HUD drives nothing
  EXPECT_EQ(HUD::gasInput, 0.0f);
  EXPECT_EQ(HUD::nosInput + HUD::brakeInput + HUD::handbrakeInput + HUD::steerInput, 0.0f);
}

// Goes through three stages: no camera, a camera without a car, and a camera with one. The car to
// slow is found through the camera's playerCar, so both links must be there before drag can
// change. Drag is 2 while the brake is held and 0.05 after.
TEST_F(HudTest, BrakeDragAppliesOnlyOnceTheChaseCameraFollowsACar) {
  hud->OnPress_Brake();  // no camera: nothing to drag, nothing breaks
  sky::GameObject* camObj = sky::GameObject::Create("Chase");
  auto* cam = camObj->AddComponent<sky::VehicleCamera>();
  hud->vehicle_Camera = cam;
  hud->OnPress_Brake();
  sky::GameObject* car = sky::GameObject::Create("Car");
  auto* rb = car->AddComponent<sky::Rigidbody>();
  cam->playerCar = car->AddComponent<sky::VehicleController>();
  hud->OnPress_Brake();
  EXPECT_EQ(rb->drag, 2.0f);
  hud->OnRelease_Brake();
  EXPECT_EQ(rb->drag, 0.05f);
}

// The distance moves 7 units a second, or 7/60 (about 0.117) per step, and stops only once it has
// passed its goal. It may therefore end up to one step beyond 10 on the way out and one step below
// the rest distance on the way back. The extra 1e-3 covers rounding.
TEST_F(HudTest, NitroWidensTheChaseCameraAndItSettlesBack) {
  auto* cam = sky::GameObject::Create("Chase")->AddComponent<sky::VehicleCamera>();
  hud->vehicle_Camera = cam;
  float rest = cam->restFollowDistance;
  hud->OnPress_NOS();
  RunFor(2);
  EXPECT_GT(cam->followDistance, 10.0f);
  EXPECT_LT(cam->followDistance, 10.0f + 7.0f / 60 + 1e-3f);  // one step's overshoot at most
  hud->OnRelease_NOS();
  RunFor(2);
  EXPECT_LE(cam->followDistance, rest);
  EXPECT_GT(cam->followDistance, rest - 7.0f / 60 - 1e-3f);
}

TEST_F(HudTest, NitroGaugeShowsTheAmount) {
  auto* img = sky::GameObject::Create("Gauge")->AddComponent<sky::Image>();
  hud->nosImg = img;
  // The amount counts out of 100 while the image fill runs from 0 to 1, so 40 shows as 0.4. The
  // image is refreshed during the step, not by this assignment.
  HUD::nosValue = 40;
  Step();
  EXPECT_FLOAT_EQ(img->fillAmount, 0.4f);
}

TEST_F(HudTest, RetryPulsesDragAndMovesTheCarToTheRespawnPoint) {
  sky::GameObject* gm = sky::GameObject::Create("GM");
  auto* gam = gm->AddComponent<GameActionManager>();
  sky::GameObject* car = sky::GameObject::Create("Car");
  car->transform()->SetPosition({1, 2, 3});
  auto* rb = car->AddComponent<sky::Rigidbody>();
  // Retry acts on the manager's selected vehicle, so the car has to be registered here to be moved
  // or slowed.
  gam->selectedVehicle = car;

  hud->OnPress_Retry();  // no respawn point yet: the car stays
  EXPECT_EQ(rb->drag, 50.0f);
  EXPECT_NEAR(glm::distance(car->transform()->position(), sky::Vec3(1, 2, 3)), 0.0f, 1e-5f);
  RunFor(0.25f);
  EXPECT_EQ(rb->drag, 0.05f);

  sky::GameObject* cp = sky::GameObject::Create("Checkpoint");
  cp->transform()->SetPosition({10, 0, 40});
  cp->transform()->SetEulerAngles({0, 45, 0});
  // The respawn point is a transform, not just a position, so the car also takes over its 45
  // degree heading.
  GlobalScript::LastCheckPointPos = cp->transform();
  hud->OnPress_Retry();
  EXPECT_NEAR(glm::distance(car->transform()->position(), sky::Vec3(10, 0, 40)), 0.0f, 1e-4f);
  EXPECT_NEAR(car->transform()->eulerAngles().y, 45.0f, 1e-3f);
  // Slow motion shows that the drag pulse runs on game time. After 1.5 s only 0.15 s of game time
  // has passed and drag is still 50; after 2.1 s it is 0.21 s and the pulse is over.
  sky::Time::SetTimeScale(0.1f);
  RunFor(1.5f);  // 0.15 s of game time
  EXPECT_EQ(rb->drag, 50.0f);
  RunFor(0.6f);
  EXPECT_EQ(rb->drag, 0.05f);
}

TEST_F(HudTest, TimerCountsDownOnlyAtNormalSpeed) {
  hud->SetTime(75);
  EXPECT_EQ(hud->timeTxt->text, "01:15");
  hud->StartTimer_Status(true);
  // The extra 0.05 s carries the run safely past the first one-second tick without coming near the
  // second.
  RunFor(1.05f);
  EXPECT_EQ(hud->timeTxt->text, "01:14");
  // In 8 s a scale of 0.3 yields 2.4 s of game time and 0.35 yields 2.8 s. A timer that merely
  // followed game time would lose two seconds in each of those runs, yet the value must stay at
  // 74.
  for (float scale : {0.0f, 0.3f, 0.35f}) {
    sky::Time::SetTimeScale(scale);
    RunFor(8);
    EXPECT_EQ(hud->Get_Time(), 74.0f) << scale;
  }
  sky::Time::SetTimeScale(1);
  // Back at normal speed, so the unchanged text now shows that the status switch alone stops the
  // countdown.
  hud->StartTimer_Status(false);
  RunFor(3);
  EXPECT_EQ(hud->timeTxt->text, "01:14");
}

// Over the whole 4.7 s a single countdown ticks four times and ends at 56. If the second start ran
// beside the first, each would tick four times and the clock would read 52.
TEST_F(HudTest, ASecondTimerStartKeepsOneSecondPerSecond) {
  hud->SetTime(60);
  hud->StartTimer_Status(true);
  RunFor(0.5f);
  hud->StartTimer_Status(true);
  RunFor(4.2f);
  EXPECT_EQ(hud->Get_Time(), 56.0f);
  hud->StartTimer_Status(false);
}

TEST_F(HudTest, TimerStopsAtZero) {
  hud->SetTime(2);
  hud->StartTimer_Status(true);
  // Runs three seconds longer than the time set, so a countdown that went on below zero would
  // show.
  RunFor(5);
  EXPECT_EQ(hud->timeTxt->text, "00:00");
  EXPECT_EQ(hud->Get_Time(), 0.0f);
}

TEST_F(HudTest, CheckpointEffectShowsForThreeSeconds) {
  hud->checkPointImage = sky::GameObject::Create("CpImage");
  hud->checkPointCamEffect = sky::GameObject::Create("CpFx");
  hud->checkPointImage->SetActive(false);
  hud->checkPointCamEffect->SetActive(false);
  hud->CheckPointEffect();
  EXPECT_TRUE(hud->checkPointImage->activeSelf());
  // The effect is still up at 2.9 s and gone at 3.1 s, which brackets the three seconds from both
  // sides.
  RunFor(2.9f);
  EXPECT_TRUE(hud->checkPointCamEffect->activeSelf());
  RunFor(0.2f);
  EXPECT_FALSE(hud->checkPointImage->activeSelf());
  EXPECT_FALSE(hud->checkPointCamEffect->activeSelf());
  hud->CoinsEffect();  // no effect object: nothing
}

// ---- desktop controls ----

class DesktopInputTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    sky::Input::Reset();
    sky::GameObject::Create("Desktop")->AddComponent<DesktopInput>();
    // Lets the new component start before a test presses its first key.
    Step();
  }
  void Frame() { Step(); }
};

TEST_F(DesktopInputTest, KeyboardDrivesThroughTheHud) {
  HUD::nosValue = 50;
  sky::Input::SimulateKeyDown(sky::KeyCode::W);
  sky::Input::SimulateKeyDown(sky::KeyCode::A);
  Frame();
  EXPECT_EQ(HUD::gasInput, 1.0f);
  EXPECT_EQ(HUD::steerInput, -1.0f);
  sky::Input::SimulateKeyDown(sky::KeyCode::LeftShift);
  sky::Input::SimulateKeyUp(sky::KeyCode::A);
  Frame();
  EXPECT_EQ(HUD::nosInput, 1.0f);
  EXPECT_EQ(HUD::steerInput, 0.0f);
  // The boost is cut off while some nitro is left: 50 is enough and 5 is not. Gas stays at 1
  // afterwards because W is still held.
  HUD::nosValue = 5;  // tank empty: the boost ends though the key is held
  Frame();
  EXPECT_EQ(HUD::nosInput, 0.0f);
  EXPECT_EQ(HUD::gasInput, 1.0f);
  sky::Input::SimulateKeyUp(sky::KeyCode::W);
  sky::Input::SimulateKeyDown(sky::KeyCode::Space);
  // Shift is still down here. With nitro this low it gives no boost, which would otherwise keep
  // gas at 1 even with W released.
  Frame();
  EXPECT_EQ(HUD::gasInput, 0.0f);
  EXPECT_EQ(HUD::handbrakeInput, 10.0f);
}

TEST_F(DesktopInputTest, GamepadTriggersStickAndButtonsMapOntoTheHud) {
  sky::Input::SimulateGamepadConnected(true);
  // Analogue values become plain on or off inputs: a trigger at 0.9 gives full gas and one at 0.2
  // none, while the stick at -0.8 steers fully left and at -0.2 not at all. The rows run in order
  // without a reset, so the later ones also check that gas, brake and steering are let go.
  const struct {
    float rt, lt, lx;
    float gas, brake, steer;
  } frames[] = {
      {0.9f, 0, 0, 1, 0, 0},
      {0.9f, 0, -0.2f, 1, 0, 0},  // inside the dead zone
      {0.9f, 0, -0.8f, 1, 0, -1},
      {0.2f, 0.7f, 0.9f, 0, 1, 1},
      {0, 0, 0, 0, 0, 0},
  };
  int i = 0;
  for (auto f : frames) {
    SCOPED_TRACE(i++);
    sky::Input::SimulateGamepadAxis(sky::GamepadAxis::RightTrigger, f.rt);
    sky::Input::SimulateGamepadAxis(sky::GamepadAxis::LeftTrigger, f.lt);
    sky::Input::SimulateGamepadAxis(sky::GamepadAxis::LeftX, f.lx);
    Frame();
    EXPECT_EQ(HUD::gasInput, f.gas);
    EXPECT_EQ(HUD::brakeInput, f.brake);
    EXPECT_EQ(HUD::steerInput, f.steer);
  }
  sky::Input::SimulateGamepadButton(sky::GamepadButton::South, true);
  sky::Input::SimulateGamepadButton(sky::GamepadButton::West, true);
  Frame();
  EXPECT_EQ(HUD::nosInput, 1.0f);
  // No trigger is pulled at this point; the gas comes from nitro, which drives by itself.
  EXPECT_EQ(HUD::gasInput, 1.0f);
  EXPECT_EQ(HUD::handbrakeInput, 10.0f);
  sky::Input::SimulateGamepadButton(sky::GamepadButton::South, false);
  sky::Input::SimulateGamepadButton(sky::GamepadButton::West, false);
  Frame();
  EXPECT_EQ(HUD::nosInput + HUD::gasInput + HUD::handbrakeInput, 0.0f);
}

TEST_F(DesktopInputTest, EscapeAndStartPauseOnceFromTheDrivingView) {
  sky::GameObject* pausePanel = sky::GameObject::Create("Pause");
  pausePanel->SetActive(false);
  auto* gam = sky::GameObject::Create("GM")->AddComponent<GameActionManager>();
  gam->pausePannal = pausePanel;
  sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
  Frame();
  EXPECT_TRUE(pausePanel->activeSelf());
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);
  EXPECT_EQ(gam->panelMode, 1);
  // Resumes while Escape is still down. The release that follows must not open the panel again.
  gam->resume();
  sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
  Frame();
  EXPECT_FALSE(pausePanel->activeSelf());
  sky::Input::SimulateGamepadConnected(true);
  sky::Input::SimulateGamepadButton(sky::GamepadButton::Start, true);
  Frame();
  EXPECT_TRUE(pausePanel->activeSelf());
}


// What the first physics step of a frame sees of the keys pressed for it.
class StepWatcher : public sky::Component {
  SKY_COMPONENT(StepWatcher, sky::Component)
 public:
  // Holds one entry per physics step, so its length also tells how many steps a frame ran.
  std::vector<float> gasAtStep;
  void FixedUpdate() override { gasAtStep.push_back(HUD::gasInput); }
};
SKY_REGISTER(StepWatcher) {}

TEST_F(DesktopInputTest, AKeyPressReachesTheFirstPhysicsStepOfItsFrame) {
  auto* watcher = sky::GameObject::Create("Watcher")->AddComponent<StepWatcher>();
  // A frame of 0.02 s holds exactly one physics step, which the size check below relies on.
  Step(1, 0.02f);  // the watcher joins the steps
  watcher->gasAtStep.clear();
  sky::Input::SimulateKeyDown(sky::KeyCode::W);
  // Keys must be turned into HUD input before the frame's physics. If that came after it, this
  // step would record 0 and the car would respond a frame late.
  Step(1, 0.02f);
  ASSERT_EQ(watcher->gasAtStep.size(), 1u);
  EXPECT_EQ(watcher->gasAtStep[0], 1.0f);
}

TEST_F(DesktopInputTest, EscapeOnThePausePanelResumes) {
  sky::GameObject* pausePanel = sky::GameObject::Create("Pause");
  pausePanel->SetActive(false);
  auto* gam = sky::GameObject::Create("GM")->AddComponent<GameActionManager>();
  gam->pausePannal = pausePanel;
  sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
  Frame();
  ASSERT_TRUE(pausePanel->activeSelf());
  sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
  Frame();
  EXPECT_TRUE(pausePanel->activeSelf());  // letting go does nothing
  // Only a new press toggles the pause. It has to work while the time scale is 0, so reading the
  // key cannot depend on game time moving.
  sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
  Frame();
  EXPECT_FALSE(pausePanel->activeSelf());
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  // The release after resuming is checked too, since reacting to it would pause the game again at
  // once.
  sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
  Frame();
  EXPECT_FALSE(pausePanel->activeSelf());
}

}  // namespace
