/*
 * Builds small control trees in code, works them with simulated fingers, keys and text, and checks
 * what the controls report and show. The base fixture supplies a canvas, and the scroll and input
 * field fixtures build their control on it in their own SetUp. A control's parts are made as child
 * rects and then assigned to its fields. Results are read from the control itself, from listeners
 * that append to a vector, and from the child rects. The expected numbers follow from the
 * positions and sizes given to MakeRect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace sky {
namespace {

class ControlsTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
  }
  GameObject* canvas = nullptr;
};

// A slider 400 units wide at the bottom-left, its track the full width.
TEST_F(ControlsTest, SliderFollowsPressAndDragAndReportsChanges) {
  // The track runs from x 100 to 500, so a touch gives (x - 100) / 400: x 200 is 0.25, x 400 is
  // 0.75, and x 900 would be 2 and is held at 1.
  GameObject* g = MakeRect("slider", canvas, {0, 0}, {100, 100}, {400, 40});
  g->AddComponent<Image>();
  auto* s = g->AddComponent<Slider>();
  GameObject* area = MakeRect("fillArea", g, {0, 0}, {0, 0}, {0, 0});
  // Anchors from 0 to 1 with no extra size stretch the area over the whole slider, which is why a
  // full fill measures 400 units.
  area->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
  GameObject* fill = MakeRect("fill", area, {0, 0}, {0, 0}, {0, 0});
  fill->AddComponent<Image>();
  s->fillRect = fill->GetComponent<RectTransform>();
  std::vector<float> changes;
  s->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

  Down(0, {200, 120});  // a quarter along
  EXPECT_FLOAT_EQ(s->value, 0.25f);
  Move(0, {400, 120});
  EXPECT_FLOAT_EQ(s->value, 0.75f);
  Move(0, {900, 130});  // past the end
  EXPECT_FLOAT_EQ(s->value, 1.0f);
  Up(0, {900, 130});
  // The release at the same point adds no fourth entry, since the value does not change.
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  Step();
  EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 1.0f);
  EXPECT_NEAR(fill->GetComponent<RectTransform>()->screenRect().width, 400, 1e-3f);

  struct Case {
    float min, max;
    bool whole;
    float set, want;
  };
  // In turn: a plain value, one above the maximum, one rounded to a whole number, and NaN, which
  // must end as 0 and not stay in the slider. The last row also leaves a range of 0 to 1 without
  // rounding, which the 0.5 below depends on.
  const Case cases[] = {{0, 1, false, 0.3f, 0.3f}, {0, 1, false, 7, 1}, {0, 10, true, 3.6f, 4}, {0, 1, false, NAN, 0}};
  for (const Case& c : cases) {
    s->minValue = c.min;
    s->maxValue = c.max;
    s->wholeNumbers = c.whole;
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value, c.want) << c.set;
  }
  changes.clear();
  // The value is 0 after the table, so this call does change it, but without telling the
  // listeners.
  s->SetValueWithoutNotify(0.5f);
  s->SetValue(0.5f);  // no change, no event
  EXPECT_TRUE(changes.empty());
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheckMark) {
  GameObject* g = MakeRect("consent", canvas, {0, 0}, {100, 100}, {40, 40});
  g->AddComponent<Image>();
  auto* t = g->AddComponent<Toggle>();
  GameObject* check = MakeRect("check", g, {0.5f, 0.5f}, {0, 0}, {30, 30});
  t->graphic = check->AddComponent<Image>();
  // Written before the listener is added, so the list of changes holds only what the taps cause.
  t->isOn = false;
  std::vector<bool> changes;
  t->onValueChanged.AddListener([&](bool v) { changes.push_back(v); });
  Step();
  EXPECT_EQ(t->graphic->GetAlpha(), 0.0f);
  Tap(0, Center(g));
  EXPECT_TRUE(t->isOn);
  EXPECT_EQ(t->graphic->GetAlpha(), 1.0f);
  // With interaction off, the second tap must change neither the state nor the list, which keeps
  // its single entry.
  t->interactable = false;
  Tap(0, Center(g));
  EXPECT_TRUE(t->isOn);
  EXPECT_EQ(changes, (std::vector<bool>{true}));
}

// A level list: a 400-unit view over 1200 units of buttons.
class ScrollTest : public ControlsTest {
 protected:
  // The content is 800 units wider than the view, so positions from 0 to 1 stand for 0 to 800
  // units of scrolling. The buttons start at x 20 and repeat every 200 units, so Level0 and Level1
  // are in view at the start, Level4 and Level5 at the end.
  void SetUp() override {
    ControlsTest::SetUp();
    view = MakeRect("levelsScroller", canvas, {0, 0}, {100, 100}, {400, 200});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    GameObject* content = MakeRect("content", view, {0, 0}, {0, 0}, {1200, 200});
    scroll->content = content->GetComponent<RectTransform>();
    for (int i = 0; i < 6; ++i) {
      GameObject* b = MakeRect("Level" + std::to_string(i), content, {0, 0}, {20 + 200.0f * i, 20}, {160, 160});
      b->AddComponent<Image>();
      // The index is captured by value, so each button reports its own number after the loop has
      // ended.
      b->AddComponent<Button>()->onClick.AddListener([this, i] { clicked.push_back(i); });
    }
    Step();
  }
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollTest, NormalizedPositionMovesTheContentAndClamps) {
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(scroll->content->screenRect().x, 100 - 400, 1e-3f);  // half of the 800 hidden units
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-5f);
  // The level list's arrow buttons step by 0.1 and the view clamps.
  for (int i = 0; i < 8; ++i) {
    // Five steps lead from 0.5 to about 1, and the other rounds cover rounding. If the sum stops
    // just short of 1, one more step overshoots and the clamp brings it to 1.
    float x = scroll->horizontalNormalizedPosition();
    if (x < 1) scroll->SetNormalizedPosition({x + 0.1f, 0});
  }
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  scroll->SetNormalizedPosition({-3, 0});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollTest, DraggingScrollsAndCancelsTheButtonUnderTheFinger) {
  GameObject* first = view->transform()->Find("content/Level0")->gameObject();
  // Read once before the drag, because the button moves along with the content and its centre
  // would shift between the moves.
  Vec2 start = Center(first);
  Down(0, start);
  Move(0, start + Vec2(-100, 0));
  Move(0, start + Vec2(-200, 0));
  Up(0, start + Vec2(-200, 0));
  // The finger ends 200 units to the left of where it started, and 200 of the 800 hidden units is
  // 0.25.
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-4f);
  EXPECT_TRUE(clicked.empty());
  EXPECT_FALSE(first->GetComponent<Button>()->isPressed());
  // Dragging far past the end stops at the end.
  Down(0, {300, 200});
  Move(0, {-2000, 200});
  Up(0, {-2000, 200});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  // A tap (no drag) still clicks; buttons scrolled out of the view are not hit.
  clicked.clear();
  GameObject* last = view->transform()->Find("content/Level5")->gameObject();
  // The view is at its end, so the centre of Level5 is now at x 100 + 1100 - 800 = 400, inside the
  // view. Level0 has its centre at x -600.
  Tap(0, Center(last));
  EXPECT_EQ(clicked, (std::vector<int>{5}));
  Tap(0, Center(first));  // hidden to the left of the view
  EXPECT_EQ(clicked, (std::vector<int>{5}));
}

class InputFieldTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    GameObject* g = MakeRect("preGameInputField", canvas, {0.5f, 0.5f}, {0, 0}, {400, 60});
    g->AddComponent<Image>();
    field = g->AddComponent<InputField>();
    GameObject* t = MakeRect("Text", g, {0, 0}, {0, 0}, {0, 0});
    t->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    field->textComponent = t->AddComponent<Text>();
    field->textComponent->fontSize = 28;
    GameObject* p = MakeRect("Placeholder", g, {0.5f, 0.5f}, {0, 0}, {400, 60});
    field->placeholder = p->AddComponent<Text>();
    // Collects the text given at the end of each edit, so tests can count the endings as well as
    // read them.
    field->onEndEdit.AddListener([this](std::string s) { ended.push_back(s); });
    Step();
  }
  void Type(const std::string& s) {
    Input::SimulateText(s);
    Step();
  }
  // Press and release each get a frame of their own, so pressing the same key again counts as a
  // new press.
  void Press(KeyCode k) {
    Input::SimulateKeyDown(k);
    Step();
    Input::SimulateKeyUp(k);
    Step();
  }
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingEditsAndReturnEndsTheEdit) {
  EXPECT_TRUE(field->placeholder->enabled());
  Tap(0, Center(field->gameObject()));
  Step();
  // The typing below means nothing without focus, so the test stops here if the tap did not give
  // it.
  ASSERT_TRUE(field->isFocused());
  Type("Ann");
  Type("a");
  EXPECT_EQ(field->text, "Anna");
  // The placeholder shows while the field is empty and must go once there is text.
  EXPECT_FALSE(field->placeholder->enabled());
  Press(KeyCode::Backspace);
  EXPECT_EQ(field->text, "Ann");
  Press(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
  Step();
  EXPECT_EQ(field->textComponent->text, "Ann");
  EXPECT_NE(ui->FindDrawnText("Ann"), nullptr);
}

TEST_F(InputFieldTest, LimitEscapeAndClickingElsewhere) {
  // The limit counts characters, not bytes: "Zoë" takes four bytes in UTF-8 but is three
  // characters, so it fits whole.
  field->characterLimit = 3;
  field->SetText("Zoë");
  Tap(0, Center(field->gameObject()));
  Step();
  // Puts the caret behind the last character, so the Backspace below removes the ë as one unit and
  // leaves "Zo". Of the typed "ey" only the e then fits.
  Press(KeyCode::End);
  Type("xyz");  // over the limit: nothing more fits
  EXPECT_EQ(field->text, "Zoë");
  Press(KeyCode::Backspace);
  Type("ey");
  EXPECT_EQ(field->text, "Zoe");
  Press(KeyCode::Escape);  // back to the text it had when the edit began
  EXPECT_EQ(field->text, "Zoë");
  EXPECT_FALSE(field->isFocused());
  Tap(0, Center(field->gameObject()));
  Step();
  ASSERT_TRUE(field->isFocused());
  Tap(1, {20, 20});  // elsewhere
  EXPECT_FALSE(field->isFocused());
  // Both ways of leaving count as an end: Escape, which restores the old text, and the tap
  // elsewhere by another finger.
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(LimitCharacters("Zoëy", 3), "Zoë");
}

TEST_F(ControlsTest, JoystickSetsTheNamedAxesWhileHeld) {
  GameObject* g = MakeRect("joystick", canvas, {0, 0}, {100, 100}, {200, 200});
  g->AddComponent<Image>();
  auto* j = g->AddComponent<Joystick>();
  GameObject* knob = MakeRect("knob", g, {0.5f, 0.5f}, {0, 0}, {60, 60});
  j->handle = knob->GetComponent<RectTransform>();
  // The pad is 200 units wide, so the rim is 100 from its centre. A finger 50 to the right gives
  // 0.5, and one 400 above is held at 100, which gives 1 and puts the knob at y 100.
  Vec2 c = Center(g);
  Down(0, c + Vec2(50, 0));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
  Move(0, c + Vec2(0, 400));  // far above: clamped to the rim
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
  EXPECT_NEAR(knob->GetComponent<RectTransform>()->anchoredPosition.y, 100, 1e-3f);
  Down(1, c);  // a second finger does not take over
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
  // The finger that took the stick lets go, so both axes return to zero although finger 1 is still
  // down.
  Up(0, c + Vec2(0, 400));
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(ControlsTest, CrossFadeRunsOnScaledTimeUnlessToldOtherwise) {
  auto* img = MakeRect("flash", canvas, {0.5f, 0.5f}, {0, 0}, {100, 100})->AddComponent<Image>();
  // The fade starts from the current alpha, so it is set to 0 first: 0.25 s of a 0.5 s fade to 1
  // then gives 0.5.
  img->SetAlpha(0);
  img->CrossFadeAlpha(1, 0.5f, false);
  RunFor(0.25f);
  EXPECT_NEAR(img->GetAlpha(), 0.5f, 0.02f);
  Time::SetTimeScale(0);
  RunFor(1);
  EXPECT_NEAR(img->GetAlpha(), 0.5f, 0.02f);  // paused
  // Takes over from the first fade, which is still stuck half way. The 0.6 s run is longer than
  // the fade, so alpha must be exactly 0 and the fading flag off.
  img->CrossFadeAlpha(0, 0.5f, true);  // real time runs on
  RunFor(0.6f);
  EXPECT_EQ(img->GetAlpha(), 0.0f);
  EXPECT_FALSE(img->isFading());
  Time::SetTimeScale(1);
  img->color = Color(0.5f, 0.5f, 0.5f, 0.8f);
  // The two alphas are kept apart: drawing uses 0.8 * 0.5 = 0.4, while the colour field still
  // holds 0.8.
  img->SetAlpha(0.5f);  // the render alpha multiplies the colour's
  EXPECT_NEAR(img->drawColor().a, 0.4f, 1e-6f);
  EXPECT_EQ(img->color.a, 0.8f);
}

}  // namespace
}  // namespace sky
