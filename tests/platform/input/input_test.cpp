/*
 * Checks the path from raw SDL events or Simulate calls, through Input's static state, to what
 * game code reads during a frame. Input is fed between frames; a probe component then reads it
 * inside Update, because edges, pointer phases, pointer events and text last for a single frame.
 * Held keys and live touches carry over to later frames until they are released. Checks of lasting
 * state read Input directly, without a frame.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/input/input_service.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

// Runs a check inside the frame, where game code reads input.
class InputProbe : public Component {
  SKY_COMPONENT(InputProbe, Component)
 public:
  // Empty except while During runs, so other frames pass without a reading.
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};
SKY_REGISTER(InputProbe) {}

// Adds an InputService and a probe object to the engine fixture. The probe belongs to its game
// object, so the fixture keeps only a plain pointer to it.
class InputTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    service = std::make_unique<InputService>();
    engine->AddService(service.get());
    probe = GameObject::Create("probe")->AddComponent<InputProbe>();
  }
  void TearDown() override {
    // The engine was given a raw pointer, so the service has to be taken out before it is
    // destroyed.
    engine->RemoveService(service.get());
    service.reset();
    EngineTest::TearDown();
  }
  // The value `read` gives during the next frame.
  template <class F> auto During(F read) {
    // Value-initialised, so the result type needs a default, and that default is returned if
    // Update never runs.
    decltype(read()) v{};
    probe->onUpdate = [&] { v = read(); };
    Step();
    // The callback refers to locals of this call, so it must not survive into a later frame.
    probe->onUpdate = nullptr;
    return v;
  }
  std::unique_ptr<InputService> service;
  InputProbe* probe = nullptr;
};

// The three readings are taken in the same frame and compared as one value, so a failure shows
// which of them disagrees with the others.
struct KeySample {
  bool held, down, up;
  bool operator==(const KeySample&) const = default;
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndHoldLastsUntilRelease) {
  auto sample = [] { return KeySample{Input::GetKey(KeyCode::W), Input::GetKeyDown(KeyCode::W), Input::GetKeyUp(KeyCode::W)}; };
  Input::SimulateKeyDown(KeyCode::W);
  EXPECT_EQ(During(sample), (KeySample{true, true, false}));
  EXPECT_EQ(During(sample), (KeySample{true, false, false}));
  Input::SimulateKeyDown(KeyCode::W);  // auto-repeat while held is not a new press
  EXPECT_EQ(During(sample), (KeySample{true, false, false}));
  Input::SimulateKeyUp(KeyCode::W);
  EXPECT_EQ(During(sample), (KeySample{false, false, true}));
  EXPECT_EQ(During(sample), (KeySample{false, false, false}));
  // Down and up between two frames: the frame sees both edges.
  Input::SimulateKeyDown(KeyCode::W);
  // The key is already up when the frame starts, so held is false while both edges are true. Code
  // that looks only at GetKey misses such a quick tap; GetKeyDown catches it.
  Input::SimulateKeyUp(KeyCode::W);
  EXPECT_EQ(During(sample), (KeySample{false, true, true}));
}

TEST_F(InputTest, SdlKeysMapByPhysicalPositionAndIgnoreRepeats) {
  struct Case {
    SDL_Scancode sc;
    KeyCode key;
  };
  // The Android back key and Escape share one KeyCode, so game code handles both with a single
  // check.
  const Case cases[] = {
      {SDL_SCANCODE_W, KeyCode::W},          {SDL_SCANCODE_Z, KeyCode::Z},
      {SDL_SCANCODE_0, KeyCode::Alpha0},     {SDL_SCANCODE_7, KeyCode::Alpha7},
      {SDL_SCANCODE_SPACE, KeyCode::Space},  {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
      {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
      {SDL_SCANCODE_LEFT, KeyCode::LeftArrow}, {SDL_SCANCODE_RETURN, KeyCode::Return},
  };
  for (const Case& c : cases) {
    // Zeroing the event also leaves its repeat flag at 0, which marks a first press.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = c.sc;
    InputService::HandleEvent(e);
    EXPECT_TRUE(During([&] { return Input::GetKeyDown(c.key); })) << KeyName(c.key);
    // The release matters to the next case as well: Escape comes twice in a row in the table, and
    // a second press while it was still held would give no new edge.
    e.type = SDL_KEYUP;
    InputService::HandleEvent(e);
    EXPECT_TRUE(During([&] { return Input::GetKeyUp(c.key); })) << KeyName(c.key);
  }
  SDL_Event rep{};
  rep.type = SDL_KEYDOWN;
  rep.key.keysym.scancode = SDL_SCANCODE_A;
  // A was never pressed before, so it stays up only because the repeat flag is honoured, not
  // because the key was already held.
  rep.key.repeat = 1;
  InputService::HandleEvent(rep);
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_EQ(KeyFromName("LeftShift"), KeyCode::LeftShift);
  EXPECT_EQ(KeyFromName("Shift"), KeyCode::None);
}

TEST_F(InputTest, TwoTouchesKeepTheirOwnPhases) {
  Input::SimulatePointerDown(0, {100, 500});
  // Copies ids and phases out during the frame, because the pointer list changes once the frame is
  // over.
  auto phases = [] {
    std::vector<std::pair<int, PointerPhase>> out;
    for (const Pointer& p : Input::pointers()) out.push_back({p.id, p.phase});
    return out;
  };
  using V = std::vector<std::pair<int, PointerPhase>>;
  EXPECT_EQ(During(phases), (V{{0, PointerPhase::Began}}));
  Input::SimulatePointerDown(1, {900, 500});
  EXPECT_EQ(During(phases), (V{{0, PointerPhase::Stationary}, {1, PointerPhase::Began}}));
  Input::SimulatePointerMove(0, {120, 480});
  // A lifted touch stays in the list for one more frame as Ended, so game code can react to it
  // before it disappears.
  Input::SimulatePointerUp(1);
  EXPECT_EQ(During(phases), (V{{0, PointerPhase::Moved}, {1, PointerPhase::Ended}}));
  EXPECT_EQ(During(phases), (V{{0, PointerPhase::Stationary}}));  // the ended touch is gone
  Pointer p;
  ASSERT_TRUE(Input::GetPointer(0, p));
  // The current position follows the move, while the press position stays where the touch began. A
  // drag distance can be taken from the two: here (20, -20).
  EXPECT_EQ(p.position, Vec2(120, 480));
  EXPECT_EQ(p.pressPosition, Vec2(100, 500));
}

TEST_F(InputTest, ATapWithinOneFrameShowsAsOrderedEvents) {
  Input::SimulatePointerDown(3, {10, 10});
  // The release lies 4 pixels from the press, so a Move is put in before the Up. Readers of the
  // events therefore reach the final position before the release.
  Input::SimulatePointerUp(3, {14, 10});  // moved on the way up
  auto types = During([] {
    std::vector<PointerEvent::Type> t;
    for (auto& e : Input::pointerEvents()) t.push_back(e.type);
    return t;
  });
  using T = PointerEvent::Type;
  EXPECT_EQ(types, (std::vector<T>{T::Down, T::Move, T::Up}));
  EXPECT_TRUE(During([] { return Input::pointerEvents().empty(); }));
}

TEST_F(InputTest, SdlTouchesBecomeSmallPointerIdsAndMouseEchoesAreDropped) {
  // A 1000 by 500 screen keeps the sums easy: the finger at (0.1, 0.2) lands at x = 0.1 * 1000 =
  // 100 and y = (1 - 0.2) * 500 = 400.
  Screen::SetResolution(1000, 500, false);
  auto finger = [](Uint32 type, SDL_FingerID f, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    InputService::HandleEvent(e);
  };
  // SDL's finger ids can be large and arbitrary. They are exchanged for small ids in order of
  // touch, so 9001 becomes 0 and 4242 becomes 1.
  finger(SDL_FINGERDOWN, 9001, 0.1f, 0.2f);  // near the top of the window
  finger(SDL_FINGERDOWN, 4242, 0.9f, 0.5f);
  SDL_Event echo{};  // SDL's mouse copy of the first finger
  echo.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks mouse events made from touches with this id. Taking them as real would count one tap
  // twice, as a finger and as a mouse button.
  echo.button.which = SDL_TOUCH_MOUSEID;
  echo.button.button = SDL_BUTTON_LEFT;
  InputService::HandleEvent(echo);
  auto ps = Input::pointers();
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].id, 0);
  EXPECT_EQ(ps[0].position, Vec2(100, 400));  // y counts up from the bottom
  EXPECT_EQ(ps[1].id, 1);
  EXPECT_FALSE(Input::GetMouseButton(0));
  finger(SDL_FINGERUP, 9001, 0.1f, 0.2f);
  // The lifted finger still occupies its pointer during this frame; after it, id 0 can be given
  // out again.
  Step();
  finger(SDL_FINGERDOWN, 555, 0.5f, 0.5f);  // takes the freed id 0
  Pointer p;
  EXPECT_TRUE(Input::GetPointer(0, p));
  EXPECT_EQ(p.position, Vec2(500, 250));
  // The resolution is static, so the usual size is put back for later tests.
  Screen::SetResolution(1280, 720, false);
}

TEST_F(InputTest, WindowPointsMapOntoScreenPixelsWithYUp) {
  // The screen is half the window in both directions, so a point is scaled by 0.5 and its y is
  // flipped.
  Screen::SetResolution(640, 360, false);
  EXPECT_EQ(Input::WindowToScreen({0, 0}, {1280, 720}), Vec2(0, 360));     // top-left corner
  EXPECT_EQ(Input::WindowToScreen({1280, 720}, {1280, 720}), Vec2(640, 0));  // bottom-right
  // A custom mapping replaces the built-in one completely: (5, 5) becomes (6, 6) with no scaling
  // or flip applied to it.
  Input::SetWindowMapping([](Vec2 p, Vec2) { return p + Vec2(1, 1); });
  EXPECT_EQ(Input::WindowToScreen({5, 5}, {1280, 720}), Vec2(6, 6));
  // Left in place, the static mapping would shift the positions in later tests.
  Input::SetWindowMapping(nullptr);
  Screen::SetResolution(1280, 720, false);
}

TEST_F(InputTest, MouseLeftButtonIsAPointer) {
  Input::SimulateMouseButton(0, true, {40, 60});
  Input::SimulateMouseMove({50, 60});
  Pointer p;
  ASSERT_TRUE(Input::GetPointer(Input::kMousePointerId, p));
  EXPECT_TRUE(p.isMouse);
  EXPECT_EQ(p.position, Vec2(50, 60));
  // Only button 0 makes a pointer, so dragging with the left button is not disturbed by a second
  // one.
  Input::SimulateMouseButton(1, true, {50, 60});  // right button: no extra pointer
  EXPECT_EQ(Input::pointerCount(), 1);
  Input::SimulateMouseButton(0, false, {50, 60});
  // The released pointer is still listed as Ended until this frame has passed. The mouse position
  // outlives it.
  Step();
  EXPECT_EQ(Input::pointerCount(), 0);
  EXPECT_EQ(Input::mousePosition(), Vec2(50, 60));
}

TEST_F(InputTest, AxesTakeTheStrongestSource) {
  struct Case {
    const char* what;
    std::function<void()> set;
    float horizontal, vertical;
  };
  // The strongest source is the one furthest from zero: key A at -1 beats a joystick at 0.5.
  // Opposite keys cancel to 0, two keys for the same direction still give 1, and a joystick value
  // of -2 is cut to -1.
  const Case cases[] = {
      {"nothing", [] {}, 0, 0},
      {"D", [] { Input::SimulateKeyDown(KeyCode::D); }, 1, 0},
      {"left arrow", [] { Input::SimulateKeyDown(KeyCode::LeftArrow); }, -1, 0},
      {"A and D cancel", [] { Input::SimulateKeyDown(KeyCode::A); Input::SimulateKeyDown(KeyCode::D); }, 0, 0},
      {"W and up", [] { Input::SimulateKeyDown(KeyCode::W); Input::SimulateKeyDown(KeyCode::UpArrow); }, 0, 1},
      {"stick up-left", [] {
         Input::SimulateGamepadAxis(GamepadAxis::LeftX, -0.5f);
         // Stick y counts downwards, so -0.75 reads as +0.75 on the vertical axis.
         Input::SimulateGamepadAxis(GamepadAxis::LeftY, -0.75f);
       }, -0.5f, 0.75f},
      {"stick in dead zone", [] { Input::SimulateGamepadAxis(GamepadAxis::LeftX, 0.1f); }, 0, 0},
      {"joystick", [] { Input::SetVirtualAxis("Horizontal", 0.3f); Input::SetVirtualAxis("Vertical", -2); }, 0.3f, -1},
      {"key beats half joystick", [] { Input::SetVirtualAxis("Horizontal", 0.5f); Input::SimulateKeyDown(KeyCode::A); }, -1, 0},
  };
  for (const Case& c : cases) {
    // Held keys and axis values persist, so without this reset one case would leak into the next.
    Input::Reset();
    c.set();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << c.what;
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), c.vertical) << c.what;
  }
}

TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOnce) {
  log::Capture cap;
  EXPECT_EQ(Input::GetAxis("Horizonal"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Horizonal"), 0.0f);
  int warnings = 0;
  // Adds 1 for each line that has the name. A plain Contains check could not tell one warning from
  // two.
  for (auto& l : cap.lines()) warnings += l.find("Horizonal") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  Input::SetVirtualAxis("CamSpin", 0.25f);  // a joystick's own axis name
  EXPECT_FLOAT_EQ(Input::GetAxis("CamSpin"), 0.25f);
}

TEST_F(InputTest, GamepadTriggersButtonsAndUnplugging) {
  Input::SimulateGamepadConnected(true);
  // Triggers are held to the range 0 to 1, so 1.5 reads as 1.
  Input::SimulateGamepadAxis(GamepadAxis::RightTrigger, 1.5f);
  Input::SimulateGamepadAxis(GamepadAxis::LeftTrigger, -1);  // triggers never go negative
  Input::SimulateGamepadButton(GamepadButton::South, true);
  EXPECT_TRUE(During([] { return Input::GetGamepadButtonDown(GamepadButton::South); }));
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 1);
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftTrigger), 0);
  Input::SimulateGamepadConnected(false);  // a pulled pad lets go of everything
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South));
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 0);
  // Unplugging counts as a release, so code waiting for the button to come up still gets its edge
  // in the next frame.
  EXPECT_TRUE(During([] { return Input::GetGamepadButtonUp(GamepadButton::South); }));
}

TEST_F(InputTest, TextBelongsToOneFrame) {
  // Pieces that arrive before the same frame are joined in order, and the following frame starts
  // with an empty string.
  Input::SimulateText("ab");
  Input::SimulateText("c");
  EXPECT_EQ(During([] { return Input::inputString(); }), "abc");
  EXPECT_EQ(During([] { return Input::inputString(); }), "");
}

TEST_F(InputTest, ListenersSeeDispatchedEventsUntilRemoved) {
  int quits = 0;
  // The listener refers to a local counter, so it has to be removed by its id before the test
  // ends.
  int id = Input::AddEventListener([&](const SDL_Event& e) { quits += e.type == SDL_QUIT; });
  SDL_Event q{};
  q.type = SDL_QUIT;
  Input::DispatchEvent(q);
  Input::RemoveEventListener(id);
  // The same event again, now without the listener: the count stays at 1.
  Input::DispatchEvent(q);
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace sky
