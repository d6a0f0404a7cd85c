// Keyboard and gamepad focus, keys taken by the widget that used them, and
// the mouse wheel with inertia in a scroll view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/codecs.h"
#include "platform/input/controls.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sky {
namespace {

// What the game's own Update sees of the keys, after the UI had its turn.
class KeyProbe : public Component {
  SKY_COMPONENT(KeyProbe, Component)
 public:
  int downArrows = 0, escapes = 0, backs = 0;
  void Update() override {
    downArrows += Input::GetKeyDown(KeyCode::DownArrow);
    escapes += Input::GetKeyDown(KeyCode::Escape);
    backs += Controls::Pressed(InputAction::MenuBack);
  }
};

}  // namespace
SKY_REGISTER(KeyProbe) { (void)t; }
namespace {

class NavigationTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Controls::ResetToDefaults();
    canvas = MakeCanvas();
    // A row of three buttons across the middle, the middle one switched off,
    // and one more below the first.
    const char* names[] = {"Left", "Off", "Right"};
    for (int i = 0; i < 3; ++i) buttons.push_back(MakeButton(names[i], {340.0f + 300 * i, 400}));
    buttons[1]->GetComponent<Button>()->interactable = false;
    buttons.push_back(MakeButton("Below", {340, 150}));
    Step();
  }
  GameObject* MakeButton(const std::string& name, Vec2 pos) {
    GameObject* g = MakeRect(name, canvas, {0, 0}, pos, {200, 100});
    g->AddComponent<Image>();
    auto* b = g->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return g;
  }
  void Key(KeyCode k) {
    Input::SimulateKeyDown(k);
    Step();
    Input::SimulateKeyUp(k);
    Step();
  }
  std::string Focus() const { return ui->focused() ? ui->focused()->gameObject()->name : ""; }

  GameObject* canvas = nullptr;
  std::vector<GameObject*> buttons;
  std::vector<std::string> clicks;
};

TEST_F(NavigationTest, ArrowsMoveTheFocusSkippingWhatCannotBePressedAndReturnPresses) {
  EXPECT_EQ(Focus(), "");
  Key(KeyCode::RightArrow);  // the first press only shows where the focus is
  ASSERT_FALSE(Focus().empty());
  EXPECT_TRUE(clicks.empty());
  Key(KeyCode::LeftArrow);
  Key(KeyCode::LeftArrow);
  EXPECT_EQ(Focus(), "Left");
  Key(KeyCode::RightArrow);
  EXPECT_EQ(Focus(), "Right");  // "Off" is skipped
  Key(KeyCode::RightArrow);
  EXPECT_EQ(Focus(), "Right");  // nothing further that way
  Key(KeyCode::Return);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Right"}));
  Key(KeyCode::LeftArrow);
  Key(KeyCode::DownArrow);
  EXPECT_EQ(Focus(), "Below");
  Input::SimulateGamepadButton(GamepadButton::South, true);
  Step();
  Input::SimulateGamepadButton(GamepadButton::South, false);
  Step();
  EXPECT_EQ(clicks.back(), "Below");

  // A panel laid over the buttons hides them from the focus.
  GameObject* cover = MakeRect("Cover", MakeCanvas(5), {0, 0}, {0, 0}, {1280, 720});
  cover->AddComponent<Image>();
  GameObject* ok = MakeButton("Ok", {540, 300});
  ok->transform()->SetParent(cover->transform(), false);
  Step();
  Key(KeyCode::UpArrow);
  EXPECT_EQ(Focus(), "Ok");
  std::vector<Selectable*> all = ui->FocusCandidates();
  ASSERT_EQ(all.size(), 1u);
}

TEST_F(NavigationTest, AKeyTheWidgetUsedDoesNotReachTheGame) {
  auto* probe = GameObject::Create("Probe")->AddComponent<KeyProbe>();
  Step();
  // Navigation takes the arrow it moved with.
  Input::SimulateKeyDown(KeyCode::DownArrow);
  Step();
  EXPECT_EQ(probe->downArrows, 0);
  EXPECT_FALSE(Focus().empty());
  EXPECT_TRUE(Input::GetKey(KeyCode::DownArrow));  // still held for whoever reads that
  Input::SimulateKeyUp(KeyCode::DownArrow);
  Step();

  // A text field being edited takes Escape (it restores the text there).
  GameObject* g = MakeRect("Name", canvas, {0, 0}, {340, 600}, {300, 60});
  g->AddComponent<Image>();
  auto* field = g->AddComponent<InputField>();
  Step();
  Tap(0, Center(g));
  Step(3);  // the text box takes the keyboard
  ASSERT_TRUE(field->isFocused());
  Input::SimulateKeyDown(KeyCode::Escape);
  Step();
  EXPECT_EQ(probe->escapes, 0);
  EXPECT_EQ(probe->backs, 0);
  Input::SimulateKeyUp(KeyCode::Escape);
  Step();
  Step();
  EXPECT_FALSE(field->isFocused());
  // With no field being edited, Escape is the game's (Back).
  Input::SimulateKeyDown(KeyCode::Escape);
  Step();
  EXPECT_EQ(probe->escapes, 1);
  EXPECT_EQ(probe->backs, 1);
  Input::SimulateKeyUp(KeyCode::Escape);
  Step();
}

TEST_F(NavigationTest, MouseOnlyFocusIsNotPressedBySpace) {
  Tap(0, Center(buttons[0]));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FALSE(ui->focusVisible());
  Key(KeyCode::Space);  // a handbrake key, not a second click
  EXPECT_EQ(clicks.size(), 1u);
}

class WheelTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject* c = MakeCanvas();
    GameObject* view = MakeRect("view", c, {0, 0}, {100, 100}, {400, 200});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->inertia = true;
    GameObject* content = MakeRect("content", view, {0, 0}, {0, 0}, {2000, 200});
    scroll->content = content->GetComponent<RectTransform>();
    Step();
    Input::SimulateMouseMove({300, 200});
    Step();
  }
  ScrollRect* scroll = nullptr;
};

TEST_F(WheelTest, TheWheelGlidesOnSlowsDownAndStopsAtTheEnd) {
  Input::SimulateScroll(-1);  // down: towards the end of a sideways list
  Step();
  float afterNotch = scroll->horizontalNormalizedPosition();
  EXPECT_GT(glm::length(scroll->velocity()), 0);
  RunFor(0.3f);
  float later = scroll->horizontalNormalizedPosition();
  EXPECT_GT(later, afterNotch);  // it coasts with no more wheel
  float speed = glm::length(scroll->velocity());
  RunFor(0.3f);
  EXPECT_LT(glm::length(scroll->velocity()), speed);  // and slows down
  for (int i = 0; i < 30; ++i) {
    Input::SimulateScroll(-3);
    Step();
  }
  RunFor(3);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  EXPECT_EQ(glm::length(scroll->velocity()), 0);
  Input::SimulateScroll(2);  // back up, towards the start
  Step();
  RunFor(1);
  EXPECT_LT(scroll->horizontalNormalizedPosition(), 1);
  // A wheel over nothing scrollable moves nothing.
  scroll->StopMovement();
  float at = scroll->horizontalNormalizedPosition();
  Input::SimulateMouseMove({1000, 600});
  Input::SimulateScroll(-5);
  Step();
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), at);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

class LayoutGroupTest : public test::UITest {};

TEST_F(LayoutGroupTest, RowsColumnsAndGridsPlaceTheActiveChildren) {
  GameObject* c = MakeCanvas();
  struct Case {
    LayoutDirection direction;
    GridConstraint constraint;
    std::vector<Vec2> want;  // top-left corners, canvas units from the group's top-left
    Vec2 fitted;
  };
  const Case cases[] = {
      {LayoutDirection::Row, GridConstraint::Columns, {{5, 2}, {115, 2}, {225, 2}, {335, 2}}, {435, 52}},
      {LayoutDirection::Column, GridConstraint::Columns, {{5, 2}, {5, 62}, {5, 122}, {5, 182}}, {105, 232}},
      {LayoutDirection::Grid, GridConstraint::Columns, {{5, 2}, {115, 2}, {225, 2}, {5, 62}}, {325, 112}},
      {LayoutDirection::Grid, GridConstraint::Rows, {{5, 2}, {5, 62}, {5, 122}, {115, 2}}, {215, 172}},
  };
  for (const Case& k : cases) {
    GameObject* g = MakeRect("group", c, {0, 1}, {0, 0}, {10, 10});
    auto* lg = g->AddComponent<LayoutGroup>();
    lg->direction = k.direction;
    lg->constraint = k.constraint;
    lg->count = 3;
    lg->spacing = {10, 10};
    lg->padding = {5, 0, 2, 0};
    lg->cellSize = {100, 50};
    lg->fitContent = true;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 5; ++i) kids.push_back(MakeRect("c" + std::to_string(i), g, {0.5f, 0.5f}, {0, 0}, {1, 1}));
    kids[2]->SetActive(false);  // left out of the layout
    kids.erase(kids.begin() + 2);
    Step();
    Rect group = g->GetComponent<RectTransform>()->screenRect();
    for (size_t i = 0; i < kids.size(); ++i) {
      Rect r = kids[i]->GetComponent<RectTransform>()->screenRect();
      EXPECT_NEAR(r.x - group.x, k.want[i].x, 1e-3f) << static_cast<int>(k.direction) << " child " << i;
      EXPECT_NEAR((group.y + group.height) - (r.y + r.height), k.want[i].y, 1e-3f) << static_cast<int>(k.direction);
      EXPECT_NEAR(r.width, 100, 1e-3f);
    }
    EXPECT_NEAR(group.width, k.fitted.x, 1e-3f) << static_cast<int>(k.direction);
    EXPECT_NEAR(group.height, k.fitted.y, 1e-3f) << static_cast<int>(k.direction);
    GameObject::DestroyImmediate(g);
  }
}

}  // namespace
}  // namespace sky
