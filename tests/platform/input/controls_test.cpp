/*
 * Checks how game actions are bound to keys, pad buttons and pad axes, from the stored text to the
 * name shown to the player. A test changes binding slots through Controls, feeds simulated input
 * to Input, and reads the action back through Controls. The bindings, the input state and the pad
 * family are static, so the fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

using B = InputBinding;

class ControlsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Reset();
    Controls::SetOnChange(nullptr);
    Controls::ResetToDefaults();
    // TearDown leaves the family alone, so a test that ends on another pad relies on this line to
    // give the next one generic names.
    GamepadInfo::SetFamily(GamepadFamily::Generic);
  }
  void TearDown() override {
    // Must come before the reset, which calls the callback: one left by a test may refer to that
    // test's locals, which are gone by now.
    Controls::SetOnChange(nullptr);
    Controls::ResetToDefaults();
    Input::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(ControlsTest, BindingTextsRoundTripAndNonsenseIsRefused) {
  const struct {
    B binding;
    const char* text;
  } good[] = {
      {B::Key(KeyCode::W), "Key:W"},
      {B::Key(KeyCode::F5), "Key:F5"},
      {B::Button(GamepadButton::DPadLeft), "Button:DPadLeft"},
      {B::Axis(GamepadAxis::LeftX, -1), "Axis:LeftX-"},
      {B::Axis(GamepadAxis::RightTrigger, 1), "Axis:RightTrigger+"},
  };
  // Writing and parsing have to be exact inverses, or a saved binding would come back as another
  // one.
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.binding.ToString(), c.text);
    B parsed;
    ASSERT_TRUE(B::Parse(c.text, parsed));
    EXPECT_EQ(parsed, c.binding);
  }
  // A trigger has no "-" end; the rest is misspelt or not a source at all.
  for (const char* bad : {"", "W", "Key:", "Key:Banana", "Button:Select", "Axis:LeftX", "Axis:LeftTrigger-",
                          "Mouse:Left", "key:W"}) {
    // Starts from a known key to show that a failed parse leaves its output untouched.
    B out = B::Key(KeyCode::Q);
    EXPECT_FALSE(B::Parse(bad, out)) << bad;
    EXPECT_EQ(out, B::Key(KeyCode::Q)) << bad;
  }
}

TEST_F(ControlsTest, StoredTextRestoresEverySlotAndABadPartKeepsItsDefault) {
  Controls::Set(InputAction::Gas, 0, B::Key(KeyCode::K));
  // An empty binding clears the slot. It is written as nothing between two commas, so the slots
  // after it keep their positions.
  Controls::Set(InputAction::Gas, 1, {});
  Controls::Set(InputAction::Gas, 2, B::Button(GamepadButton::RightShoulder));
  std::string text = Controls::Serialize(InputAction::Gas);
  EXPECT_EQ(text, "Key:K,,Button:RightShoulder");
  // Without this reset the checks below would pass on the values Set left behind, even if
  // Deserialize did nothing.
  Controls::ResetToDefaults();
  std::string error;
  ASSERT_TRUE(Controls::Deserialize(InputAction::Gas, text, error)) << error;
  EXPECT_EQ(Controls::Get(InputAction::Gas)[0], B::Key(KeyCode::K));
  EXPECT_TRUE(Controls::Get(InputAction::Gas)[1].empty());
  EXPECT_EQ(Controls::Get(InputAction::Gas)[2], B::Button(GamepadButton::RightShoulder));

  // A hand-edited or damaged value: the readable slots stay, the broken one
  // falls back to its default and is named.
  EXPECT_FALSE(Controls::Deserialize(InputAction::Brake, "Key:J,Key:???,Axis:LeftTrigger+", error));
  // A false result does not mean that nothing was applied: J has already gone into slot 0. The
  // message names both the action and the broken part.
  EXPECT_NE(error.find("Brake"), std::string::npos);
  EXPECT_NE(error.find("Key:???"), std::string::npos);
  EXPECT_EQ(Controls::Get(InputAction::Brake)[0], B::Key(KeyCode::J));
  EXPECT_EQ(Controls::Get(InputAction::Brake)[1], Controls::Defaults(InputAction::Brake)[1]);
}

TEST_F(ControlsTest, ConflictsAreWithinAGroupAndResetClearsThem) {
  EXPECT_FALSE(Controls::HasConflicts());  // the defaults never clash
  // Escape pauses the drive and backs out of menus: different moments, no clash.
  EXPECT_TRUE(Controls::ConflictsOf(InputAction::Pause, 0).empty());
  // W is the default key in slot 0 of Gas, so the clash is reported from both sides.
  Controls::Set(InputAction::Nitro, 0, B::Key(KeyCode::W));
  auto c = Controls::ConflictsOf(InputAction::Nitro, 0);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0], InputAction::Gas);
  EXPECT_EQ(Controls::ConflictsOf(InputAction::Gas, 0), std::vector<InputAction>{InputAction::Nitro});
  EXPECT_TRUE(Controls::HasConflicts());
  int changes = 0;
  Controls::SetOnChange([&] { ++changes; });
  Controls::ResetToDefaults();
  // However many slots a reset changes, the callback runs once.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Controls::HasConflicts());
  EXPECT_EQ(Controls::Get(InputAction::Nitro)[0], B::Key(KeyCode::LeftShift));
}

TEST_F(ControlsTest, ActionsFollowTheirBindingsAndThePadNamesItsButtons) {
  Controls::Set(InputAction::Gas, 0, B::Key(KeyCode::K));
  Input::SimulateKeyDown(KeyCode::W);
  EXPECT_FALSE(Controls::Held(InputAction::Gas));  // W no longer drives
  Input::SimulateKeyDown(KeyCode::K);
  EXPECT_TRUE(Controls::Held(InputAction::Gas));
  EXPECT_TRUE(Controls::Pressed(InputAction::Gas));

  Input::SimulateGamepadConnected(true);
  // SteerLeft reads the negative end of LeftX and gives its size, so -0.3 has the value 0.3. Held
  // wants more than that, and -0.8 is enough. SteerRight reads the other end and stays off.
  Input::SimulateGamepadAxis(GamepadAxis::LeftX, -0.3f);
  EXPECT_FALSE(Controls::Held(InputAction::SteerLeft));  // short of the threshold
  EXPECT_FLOAT_EQ(Controls::Value(InputAction::SteerLeft), 0.3f);
  Input::SimulateGamepadAxis(GamepadAxis::LeftX, -0.8f);
  EXPECT_TRUE(Controls::Held(InputAction::SteerLeft));
  EXPECT_FALSE(Controls::Held(InputAction::SteerRight));

  // The HUD shows what the player last used, in the pad's own words.
  EXPECT_TRUE(GamepadInfo::inUse());
  EXPECT_EQ(Controls::ShownName(InputAction::Nitro), "A");
  // The family changes only the wording; the binding stays on the south button.
  GamepadInfo::SetFamily(GamepadFamily::PlayStation);
  EXPECT_EQ(Controls::ShownName(InputAction::Nitro), "Cross");
  EXPECT_EQ(Controls::ShownName(InputAction::Gas), "R2");
  GamepadInfo::SetFamily(GamepadFamily::Nintendo);
  EXPECT_EQ(Controls::ShownName(InputAction::Nitro), "B");  // south is B there
  // Space is not Nitro's key. A press on the keyboard is enough to bring back the keyboard name
  // from slot 0.
  Input::SimulateKeyDown(KeyCode::Space);
  EXPECT_FALSE(GamepadInfo::inUse());
  EXPECT_EQ(Controls::ShownName(InputAction::Nitro), "Left Shift");
}

}  // namespace
}  // namespace sky
