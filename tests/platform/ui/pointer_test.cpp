/*
 * Puts simulated fingers on two buttons and checks which events arrive, and in what order.
 * Listeners append strings such as "gas.down" to one shared log, and the fixture's Down, Move and
 * Up run a frame after their input, so the log is current when they return. Comparing the whole
 * log catches extra and misplaced events as well as missing ones. A test with several phases
 * clears the log before it starts the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sky {
namespace {

// Two pedal-like buttons side by side, each with a button and a trigger
// that log what they got.
class PointerTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
    // The position is the lower-left corner, as anchor and pivot are both {0, 0}. Gas covers x
    // 1100 to 1260 and y 150 to 310, with its centre at (1180, 230); brake has the same height at
    // x 180 to 340.
    gas = MakePedal("gas", {1100, 150});
    brake = MakePedal("brake", {180, 150});
  }
  GameObject* MakePedal(const std::string& name, Vec2 pos) {
    GameObject* g = MakeRect(name, canvas, {0, 0}, pos, {160, 160});
    g->AddComponent<Image>();
    auto* b = g->AddComponent<Button>();
    auto* t = g->AddComponent<EventTrigger>();
    // The name is captured by value because the parameter is gone by the time a listener runs.
    b->onClick.AddListener([this, name] { log.push_back(name + ".click"); });
    t->pointerDown.AddListener([this, name] { log.push_back(name + ".down"); });
    t->pointerUp.AddListener([this, name] { log.push_back(name + ".up"); });
    return g;
  }
  GameObject* canvas = nullptr;
  GameObject* gas = nullptr;
  GameObject* brake = nullptr;
  std::vector<std::string> log;
  using L = std::vector<std::string>;
};

TEST_F(PointerTest, TapPressesReleasesAndClicks) {
  Down(0, Center(gas));
  EXPECT_EQ(log, (L{"gas.down"}));
  EXPECT_TRUE(gas->GetComponent<Button>()->isPressed());
  // The pedal reaches 80 units either side of its centre, so a finger that slid 30 still counts as
  // a click.
  Up(0, Center(gas) + Vec2(30, 0));  // still on the button
  EXPECT_EQ(log, (L{"gas.down", "gas.up", "gas.click"}));
}

TEST_F(PointerTest, ATapWithinOneFrameStillPressesAndReleases) {
  // Both inputs are queued before the single Step. The Down and Up helpers would put a frame
  // between them and miss this case.
  Input::SimulatePointerDown(4, Center(brake));
  Input::SimulatePointerUp(4, Center(brake));
  Step();
  EXPECT_EQ(log, (L{"brake.down", "brake.up", "brake.click"}));
}

TEST_F(PointerTest, ReleasingOutsideReleasesWithoutClick) {
  Down(0, Center(gas));
  // This point lies outside both pedals. The release still goes to the button that was pressed,
  // but there is no click.
  Move(0, {640, 600});
  Up(0, {640, 600});
  EXPECT_EQ(log, (L{"gas.down", "gas.up"}));
  EXPECT_FALSE(gas->GetComponent<Button>()->isPressed());
}

TEST_F(PointerTest, TwoFingersHoldTwoButtonsAndLetGoInEitherOrder) {
  struct Case {
    const char* name;
    bool gasFirst;
    L after;
  };
  // The presses come in the same order in both cases; the releases swap. A finger's release must
  // reach the pedal that finger pressed, whichever went down last.
  const Case cases[] = {
      {"gas first", true, {"gas.down", "brake.down", "gas.up", "gas.click", "brake.up", "brake.click"}},
      {"brake first", false, {"gas.down", "brake.down", "brake.up", "brake.click", "gas.up", "gas.click"}},
  };
  for (const Case& c : cases) {
    log.clear();
    Down(0, Center(gas));
    Down(1, Center(brake));
    EXPECT_TRUE(gas->GetComponent<Button>()->isPressed()) << c.name;
    EXPECT_TRUE(brake->GetComponent<Button>()->isPressed()) << c.name;
    if (c.gasFirst) {
      Up(0, Center(gas));
      Up(1, Center(brake));
    } else {
      Up(1, Center(brake));
      Up(0, Center(gas));
    }
    EXPECT_EQ(log, c.after) << c.name;
  }
}

TEST_F(PointerTest, AButtonWorksWhileOtherFingersRestElsewhere) {
  Down(5, {640, 400});  // on no control
  Down(6, {660, 420});
  Tap(7, Center(gas));
  EXPECT_EQ(log, (L{"gas.down", "gas.up", "gas.click"}));
  // Fingers that pressed no control add nothing to the log when they lift, so it stays at the
  // three gas events.
  Up(5, {640, 400});
  Up(6, {660, 420});
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(PointerTest, CaptionsPassTheirHitsToTheirButton) {
  GameObject* caption = MakeRect("caption", gas, {0.5f, 0.5f}, {0, 0}, {100, 30});
  caption->AddComponent<Text>()->text = "GAS";
  // Shows that the caption itself is what the pointer hits, so the pedal's events below must have
  // been passed up from child to parent.
  ASSERT_EQ(ui->Raycast(Center(caption))->gameObject(), caption);
  Tap(0, Center(caption));
  EXPECT_EQ(log, (L{"gas.down", "gas.up", "gas.click"}));
}

TEST_F(PointerTest, NonInteractableButtonSwallowsWithoutFiring) {
  // A locked button lying over the gas pedal: the pedal must not get the tap either.
  GameObject* locked = MakeRect("locked", canvas, {0, 0}, {1100, 150}, {60, 60});
  locked->AddComponent<Image>();
  auto* b = locked->AddComponent<Button>();
  b->interactable = false;
  b->onClick.AddListener([this] { log.push_back("locked.click"); });
  // The locked button covers x 1100 to 1160 and y 150 to 210, so its centre (1130, 180) is also
  // inside the gas pedal. An empty log therefore proves that the tap did not fall through.
  Tap(0, Center(locked));
  EXPECT_TRUE(log.empty());
  b->interactable = true;
  Tap(0, Center(locked));
  EXPECT_EQ(log, (L{"locked.click"}));
}

TEST_F(PointerTest, ReleaseStillComesWhenTheButtonLocksWhileHeld) {
  Down(0, Center(gas));
  // Locking in mid-press must not lose the release, or whatever began on "down" would never be
  // told to end.
  gas->GetComponent<Button>()->interactable = false;
  Up(0, Center(gas));
  EXPECT_EQ(log, (L{"gas.down", "gas.up"}));  // released, but a locked button does not click
}

TEST_F(PointerTest, PanelsBlockOnlyWhileActive) {
  GameObject* panel = MakeRect("pausePanel", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  panel->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
  panel->SetActive(false);
  Tap(0, Center(gas));
  EXPECT_EQ(log, (L{"gas.down", "gas.up", "gas.click"}));
  log.clear();
  panel->SetActive(true);
  // The panel fills the canvas and was created after the pedals, so it lies over them. Being half
  // transparent does not stop it from blocking.
  Tap(0, Center(gas));
  EXPECT_TRUE(log.empty());
  // An image that is no raycast target lets pointers through.
  panel->GetComponent<Image>()->raycastTarget = false;
  Tap(0, Center(gas));
  EXPECT_EQ(log, (L{"gas.down", "gas.up", "gas.click"}));
}

TEST_F(PointerTest, HigherSortingOrderIsHitFirst) {
  GameObject* front = MakeCanvas(5);
  GameObject* cover = MakeRect("cover", front, {0, 0}, {1100, 150}, {160, 160});
  cover->AddComponent<Image>();
  cover->AddComponent<Button>()->onClick.AddListener([this] { log.push_back("cover.click"); });
  // The order is changed after creation and before the tap, so this also checks that hits follow
  // the current value, not the one given to MakeCanvas.
  front->GetComponent<Canvas>()->sortingOrder = -1;  // now behind the pedals' canvas
  Tap(0, Center(gas));
  EXPECT_EQ(log, (L{"gas.down", "gas.up", "gas.click"}));
  log.clear();
  front->GetComponent<Canvas>()->sortingOrder = 5;
  Tap(0, Center(gas));
  // The cover has the gas pedal's exact rectangle but no event trigger, so its click is the one
  // entry expected.
  EXPECT_EQ(log, (L{"cover.click"}));
}

TEST_F(PointerTest, DestroyedWhileHeldForgetsThePointer) {
  Down(0, Center(gas));
  GameObject::Destroy(gas);
  // Destroy takes effect by the end of the frame, so this step removes the pedal while finger 0 is
  // still down.
  Step();
  Up(0, Center(brake));  // no release for the gone button, no click on the other
  EXPECT_EQ(log, (L{"gas.down"}));
}

}  // namespace
}  // namespace sky
