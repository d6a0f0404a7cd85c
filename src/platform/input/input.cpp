/*
 * Turns reported key, pointer, mouse and gamepad changes into one state and answers the queries
 * from it. The Simulate* calls stamp a change with the frame number from Now(), and the queries
 * compare that stamp with the current number, so edges, text and scrolling expire without any
 * clearing at the end of a frame. Pointers and their events are lists instead, which Prune trims
 * before they are read or changed. GetAxis sits on top and merges keys, stick and on-screen
 * values.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace sky {
namespace {

// A stamp that matches no real frame. Zero would not do, because Now() returns 0 in the first
// frame and when no engine exists.
constexpr uint64_t kNever = UINT64_MAX;

// Input between frames belongs to the frame that runs next: the engine's frame
// counter moves on at the very end of Engine::Frame, so between frames it
// already holds the number of the coming one.
uint64_t Now() {
  Engine* e = Engine::TryGet();
  return e ? e->clock.frame : 0;
}

// Edges are stored as frame numbers, not flags. A press and a release within frame 7 leave down
// false but both stamps at 7, so WentDown and WentUp are both true for that frame although the
// button no longer reads as held.
struct Button {
  bool down = false;
  uint64_t downFrame = kNever, upFrame = kNever;
  uint64_t usedFrame = kNever;  // a widget took this frame's press
  void Press(uint64_t now) {
    if (down) return;  // held keys repeat in SDL; only the first counts
    down = true;
    downFrame = now;
  }
  void Release(uint64_t now) {
    if (!down) return;
    down = false;
    upFrame = now;
  }
  // Taking a press hides only the down edge; down and WentUp are untouched.
  bool WentDown(uint64_t now) const { return downFrame == now && usedFrame != now; }
  bool WentUp(uint64_t now) const { return upFrame == now; }
};

// A pointer is live while endedFrame is kNever. frameStart is the position before the first move
// of movedFrame, so it means something only while movedFrame is the current frame.
struct PointerState {
  int id = 0;
  Vec2 position{0.0f}, pressPosition{0.0f}, frameStart{0.0f};
  uint64_t beganFrame = kNever, movedFrame = kNever, endedFrame = kNever;
  bool isMouse = false;
};

struct State {
  std::array<Button, static_cast<size_t>(KeyCode::Count)> keys;
  std::string text;
  uint64_t textFrame = kNever;

  std::vector<PointerState> pointers;  // in the order they went down
  std::vector<PointerEvent> events;
  uint64_t eventsFrame = kNever;

  std::array<Button, 3> mouse;
  Vec2 mousePosition{0.0f};
  Vec2 mouseFrameStart{0.0f};  // where the mouse was when the current frame began
  uint64_t mouseMoveFrame = kNever;
  float scroll = 0;
  uint64_t scrollFrame = kNever;

  bool padConnected = false;
  bool padInUse = false;
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> padAxes{};
  std::array<Button, static_cast<size_t>(GamepadButton::Count)> padButtons;

  std::map<std::string, float> virtualAxes;
  // Names already warned about, so an axis read in each frame logs one line.
  std::set<std::string> warnedAxes;

  std::map<int, std::function<void(const SDL_Event&)>> listeners;
  int nextListener = 1;
  std::function<Vec2(Vec2, Vec2)> windowMapping;
};

// The running engine's (see EngineState).
State& S() { return EngineState<State>(); }

// Drops pointers that ended in an earlier frame and events of earlier frames.
void Prune(uint64_t now) {
  // A pointer that ended in frame 7 stays listed while Now() is 7, so readers can see its Ended
  // phase, and goes at the first call in frame 8. Running this again within a frame changes
  // nothing.
  State& s = S();
  std::erase_if(s.pointers, [now](const PointerState& p) { return p.endedFrame != kNever && p.endedFrame < now; });
  if (s.eventsFrame != now) {
    s.events.clear();
    s.eventsFrame = now;
  }
}

PointerState* FindLive(int id) {
  // An ended pointer may share its id with a new one until it is pruned, hence the test for
  // endedFrame. The result points into the vector, so adding or pruning pointers can invalidate
  // it.
  for (auto& p : S().pointers)
    if (p.id == id && p.endedFrame == kNever) return &p;
  return nullptr;
}

void AddEvent(PointerEvent::Type type, int id, Vec2 pos) {
  S().events.push_back({type, id, pos});
}

Button& KeyAt(KeyCode k) { return S().keys[static_cast<size_t>(k)]; }
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

const char* const kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
    "Alpha7", "Alpha8", "Alpha9", "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Home", "End",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow",
    "LeftArrow", "RightArrow", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PageUp", "PageDown", "Insert", "Comma", "Period", "Slash", "Semicolon", "Minus", "Equals"};
// Names are looked up by enum value. This catches a missing or extra name, but not two swapped
// ones: keep the order of KeyCode.
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count));

float DeadZone(float v) { return std::fabs(v) < Input::kStickDeadZone ? 0.0f : v; }

// Of several sources the one pushed furthest wins (a held key beats a resting
// stick; a stick pushed half way beats nothing).
float Strongest(std::initializer_list<float> vs) {
  // The comparison is strict, so on a tie the earlier source wins: key 1 against stick -1 gives 1.
  // Callers list the keyboard first.
  float best = 0;
  for (float v : vs)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return std::clamp(best, -1.0f, 1.0f);
}

}  // namespace

const char* KeyName(KeyCode k) {
  // A negative value becomes a huge size_t, so the one upper bound check covers both ends.
  size_t i = static_cast<size_t>(k);
  return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

KeyCode KeyFromName(const std::string& name) {
  for (size_t i = 1; i < std::size(kKeyNames); ++i)
    if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

// ---- keyboard --------------------------------------------------------------

bool Input::GetKey(KeyCode k) { return ValidKey(k) && KeyAt(k).down; }
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && KeyAt(k).WentDown(Now()); }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && KeyAt(k).WentUp(Now()); }
void Input::UseKeyDown(KeyCode k) {
  // The stamp covers the whole frame, so a press of the same key that arrives later in it is
  // hidden as well.
  if (ValidKey(k)) KeyAt(k).usedFrame = Now();
}
void Input::UseGamepadButtonDown(GamepadButton b) {
  size_t i = static_cast<size_t>(b);
  if (i < S().padButtons.size()) S().padButtons[i].usedFrame = Now();
}
bool Input::anyKey() {
  for (auto& b : S().keys)
    if (b.down) return true;
  return false;
}
bool Input::anyKeyDown() {
  uint64_t now = Now();
  for (auto& b : S().keys)
    if (b.WentDown(now)) return true;
  return false;
}
std::string Input::inputString() { return S().textFrame == Now() ? S().text : std::string(); }

void Input::SimulateKeyDown(KeyCode k) {
  // Leaving before padInUse changes means that a key without a KeyCode does not switch the prompts
  // away from the gamepad.
  if (!ValidKey(k)) return;
  KeyAt(k).Press(Now());
  S().padInUse = false;
}
void Input::SimulateKeyUp(KeyCode k) {
  if (ValidKey(k)) KeyAt(k).Release(Now());
}
void Input::SimulateText(const std::string& utf8) {
  State& s = S();
  uint64_t now = Now();
  // The first text of a frame drops what an earlier frame left; further pieces are appended, so
  // "a" and then "b" read as "ab".
  if (s.textFrame != now) {
    s.text.clear();
    s.textFrame = now;
  }
  s.text += utf8;
}

// ---- pointers ----------------------------------------------------------------

std::vector<Pointer> Input::pointers() {
  uint64_t now = Now();
  Prune(now);
  std::vector<Pointer> out;
  for (auto& p : S().pointers) {
    Pointer o;
    o.id = p.id;
    o.position = p.position;
    o.pressPosition = p.pressPosition;
    o.isMouse = p.isMouse;
    // Several moves in one frame add up: x going from 10 to 14 to 20 gives a delta of 10, not 6.
    o.deltaPosition = p.movedFrame == now ? p.position - p.frameStart : Vec2(0.0f);
    // Ended is tested first, so a tap that begins and ends within one frame reads as Ended and its
    // Began phase is not seen here; pointerEvents still holds both steps.
    if (p.endedFrame == now) o.phase = PointerPhase::Ended;
    else if (p.beganFrame == now) o.phase = PointerPhase::Began;
    else if (p.movedFrame == now) o.phase = PointerPhase::Moved;
    else o.phase = PointerPhase::Stationary;
    out.push_back(o);
  }
  return out;
}

int Input::pointerCount() { return static_cast<int>(pointers().size()); }

bool Input::GetPointer(int id, Pointer& out) {
  for (const Pointer& p : pointers())
    if (p.id == id) {
      out = p;
      return true;
    }
  return false;
}

// The reference leads into the shared state: later Simulate* calls append to the list, and the
// first Prune of the next frame empties it. Copy it to keep it.
const std::vector<PointerEvent>& Input::pointerEvents() {
  Prune(Now());
  return S().events;
}

void Input::SimulatePointerDown(int id, Vec2 position) {
  uint64_t now = Now();
  S().padInUse = false;
  Prune(now);
  if (FindLive(id)) SimulatePointerUp(id);  // a lost "up": end the old touch first
  PointerState p;
  p.id = id;
  p.position = p.pressPosition = p.frameStart = position;
  p.beganFrame = now;
  p.isMouse = id == kMousePointerId;
  S().pointers.push_back(p);
  if (p.isMouse) S().mousePosition = position;
  AddEvent(PointerEvent::Type::Down, id, position);
}

void Input::SimulatePointerMove(int id, Vec2 position) {
  uint64_t now = Now();
  Prune(now);
  if (id == kMousePointerId) S().mousePosition = position;
  PointerState* p = FindLive(id);
  // Without a live pointer, a mouse move updates only the stored position and adds no event. An
  // unchanged position is dropped too, so the pointer stays Stationary.
  if (!p || p->position == position) return;
  // Taken only at the first move of a frame; a later move would otherwise cut the delta down to
  // its own step.
  if (p->movedFrame != now) p->frameStart = p->position;
  p->position = position;
  p->movedFrame = now;
  AddEvent(PointerEvent::Type::Move, id, position);
}

void Input::SimulatePointerUp(int id, Vec2 position) {
  uint64_t now = Now();
  Prune(now);
  PointerState* p = FindLive(id);
  if (!p) return;
  // A release at a new place counts as a move first, so event readers get Move before Up and the
  // delta includes the last stretch.
  if (p->position != position) SimulatePointerMove(id, position);
  p = FindLive(id);
  p->endedFrame = now;
  AddEvent(PointerEvent::Type::Up, id, position);
}

void Input::SimulatePointerUp(int id) {
  Prune(Now());
  if (PointerState* p = FindLive(id)) SimulatePointerUp(id, p->position);
}

// ---- mouse -------------------------------------------------------------------

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouse[static_cast<size_t>(b)].down; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouse[static_cast<size_t>(b)].WentDown(Now()); }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouse[static_cast<size_t>(b)].WentUp(Now()); }
Vec2 Input::mousePosition() { return S().mousePosition; }
float Input::mouseScrollDelta() { return S().scrollFrame == Now() ? S().scroll : 0.0f; }

// The left button is the mouse's pointer; the others are plain buttons.
void Input::SimulateMouseButton(int button, bool down, Vec2 position) {
  if (button < 0 || button >= 3) return;
  uint64_t now = Now();
  // Moving first brings a held left pointer to the release point, so the SimulatePointerUp below
  // finds nothing left to move and adds no second Move.
  SimulateMouseMove(position);
  Button& b = S().mouse[static_cast<size_t>(button)];
  if (down) b.Press(now);
  else b.Release(now);
  if (button == 0) {
    if (down) SimulatePointerDown(kMousePointerId, position);
    else SimulatePointerUp(kMousePointerId, position);
  }
}

void Input::SimulateMouseMove(Vec2 position) {
  State& s = S();
  uint64_t now = Now();
  // Separate from the pointer's frameStart because the mouse also moves with no button held.
  // "Mouse X" reads from here: 10 to 12 to 15 in one frame gives (15 - 10) * 0.1 = 0.5.
  if (s.mouseMoveFrame != now) {
    s.mouseFrameStart = s.mousePosition;
    s.mouseMoveFrame = now;
  }
  s.mousePosition = position;
  SimulatePointerMove(kMousePointerId, position);
}

void Input::SimulateScroll(float notches) {
  State& s = S();
  uint64_t now = Now();
  if (s.scrollFrame != now) {
    s.scroll = 0;
    s.scrollFrame = now;
  }
  s.scroll += notches;
}

// ---- gamepad -----------------------------------------------------------------

bool Input::gamepadConnected() { return S().padConnected; }
// padInUse is left as it was on a disconnect, so the connection has to be checked as well.
bool Input::gamepadInUse() { return S().padConnected && S().padInUse; }
float Input::GetGamepadAxis(GamepadAxis a) {
  size_t i = static_cast<size_t>(a);
  return i < S().padAxes.size() ? S().padAxes[i] : 0.0f;
}
bool Input::GetGamepadButton(GamepadButton b) {
  size_t i = static_cast<size_t>(b);
  return i < S().padButtons.size() && S().padButtons[i].down;
}
bool Input::GetGamepadButtonDown(GamepadButton b) {
  size_t i = static_cast<size_t>(b);
  return i < S().padButtons.size() && S().padButtons[i].WentDown(Now());
}
bool Input::GetGamepadButtonUp(GamepadButton b) {
  size_t i = static_cast<size_t>(b);
  return i < S().padButtons.size() && S().padButtons[i].WentUp(Now());
}

void Input::SimulateGamepadConnected(bool connected) {
  State& s = S();
  s.padConnected = connected;
  if (!connected) {  // a pulled cable must not leave the throttle held
    uint64_t now = Now();
    s.padAxes.fill(0.0f);
    // Release ignores buttons that are already up, so only the held ones report an up edge in this
    // frame.
    for (auto& b : s.padButtons) b.Release(now);
  }
}
void Input::SimulateGamepadAxis(GamepadAxis a, float value) {
  size_t i = static_cast<size_t>(a);
  if (i >= S().padAxes.size()) return;
  bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
  S().padAxes[i] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
  if (std::fabs(S().padAxes[i]) > 0.5f) S().padInUse = true;  // a resting stick's noise is not use
}
void Input::SimulateGamepadButton(GamepadButton b, bool down) {
  size_t i = static_cast<size_t>(b);
  if (i >= S().padButtons.size()) return;
  if (down) {
    S().padButtons[i].Press(Now());
    S().padInUse = true;
  } else {
    S().padButtons[i].Release(Now());
  }
}

// ---- axes --------------------------------------------------------------------

float Input::GetAxis(const std::string& name) {
  State& s = S();
  auto key = [](KeyCode k) { return Input::GetKey(k) ? 1.0f : 0.0f; };
  if (name == "Horizontal") {
    // max makes D and the right arrow together count as 1, not 2. Opposite keys cancel to 0, which
    // lets the stick or the joystick decide.
    float kb = std::max(key(KeyCode::RightArrow), key(KeyCode::D)) - std::max(key(KeyCode::LeftArrow), key(KeyCode::A));
    return Strongest({kb, DeadZone(GetGamepadAxis(GamepadAxis::LeftX)), virtualAxis(name)});
  }
  if (name == "Vertical") {
    float kb = std::max(key(KeyCode::UpArrow), key(KeyCode::W)) - std::max(key(KeyCode::DownArrow), key(KeyCode::S));
    // The pad reports down as positive while this axis has up positive, so a stick pushed fully up
    // turns from -1 into 1.
    return Strongest({kb, -DeadZone(GetGamepadAxis(GamepadAxis::LeftY)), virtualAxis(name)});
  }
  if (name == "Mouse X" || name == "Mouse Y") {
    // The mouse's movement this frame, not clamped: a fast flick reads more
    // than 1, as turntables and orbit views expect.
    if (s.mouseMoveFrame != Now()) return 0.0f;
    Vec2 d = (s.mousePosition - s.mouseFrameStart) * kMouseAxisPerPixel;
    return name == "Mouse X" ? d.x : d.y;
  }
  auto it = s.virtualAxes.find(name);
  if (it != s.virtualAxes.end()) return std::clamp(it->second, -1.0f, 1.0f);
  // insert reports true only for a name not yet in the set, which limits the warning to the first
  // read.
  if (s.warnedAxes.insert(name).second)
    log::Warn("input: unknown axis '", name, "' (known: Horizontal, Vertical, Mouse X, Mouse Y, and axes an on-screen joystick sets); reads 0");
  return 0.0f;
}

void Input::SetVirtualAxis(const std::string& name, float value) {
  // clamp would let NaN through, since comparisons with it are false. Infinity is stored as 0 too,
  // not as a full push.
  S().virtualAxes[name] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}
float Input::virtualAxis(const std::string& name) {
  // Uses find because operator[] would create an entry, and GetAxis would then take the name for a
  // known axis and skip its warning.
  auto it = S().virtualAxes.find(name);
  return it == S().virtualAxes.end() ? 0.0f : it->second;
}

// ---- listeners -----------------------------------------------------------------

int Input::AddEventListener(std::function<void(const SDL_Event&)> fn) {
  // Ids only count up, so an old id cannot remove a listener added later.
  int id = S().nextListener++;
  S().listeners[id] = std::move(fn);
  return id;
}
void Input::RemoveEventListener(int id) { S().listeners.erase(id); }
void Input::DispatchEvent(const SDL_Event& e) {
  // Because of the copy, a listener removed during this event may still be called for it, and one
  // added during it waits for the next event.
  auto copy = S().listeners;  // a listener may remove itself
  for (auto& [id, fn] : copy) fn(e);
}

void Input::SetWindowMapping(std::function<Vec2(Vec2, Vec2)> toScreen) { S().windowMapping = std::move(toScreen); }

Vec2 Input::WindowToScreen(Vec2 p, Vec2 size) {
  // An installed mapping replaces the default entirely and gets the size as passed in, even when
  // it is zero.
  if (S().windowMapping) return S().windowMapping(p, size);
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Avoids dividing by zero; the point then comes back unscaled and with y not flipped.
  if (size.x <= 0 || size.y <= 0 || sw <= 0 || sh <= 0) return p;
  // For a window of 800 by 600 and a screen of 1600 by 1200, the point (200, 150) becomes (400,
  // 900).
  return {p.x * sw / size.x, (size.y - p.y) * sh / size.y};
}

void Input::Reset() {
  // What outlives the reset is moved out before the state is overwritten. nextListener has to
  // survive with the listeners, or new ids would start at 1 again and replace existing entries.
  State& s = S();
  auto listeners = std::move(s.listeners);
  auto mapping = std::move(s.windowMapping);
  int next = s.nextListener;
  s = State{};
  s.listeners = std::move(listeners);
  s.windowMapping = std::move(mapping);
  s.nextListener = next;
}

}  // namespace sky
