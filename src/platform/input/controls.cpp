/*
 * Maps game actions to keys, gamepad buttons and axes, and answers how far an action is pressed by
 * polling Input for each of its slots. The live slots start as a copy of the defaults in kInfo and
 * can be changed one at a time, reset, or read back from text. Set() and ResetToDefaults() run the
 * change callback after storing, whereas Deserialize() stores without it. The same bindings also
 * give on-screen names, chosen by the gamepad family and by whether the pad is in use.
 */
#include "platform/input/controls.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

using B = InputBinding;
using K = KeyCode;
using P = GamepadButton;
using X = GamepadAxis;
constexpr size_t kActions = static_cast<size_t>(InputAction::Count);

// One row per action, found by the enum's value, so the rows of kInfo must stay in the order of
// InputAction.
struct ActionInfo {
  const char* name;
  const char* label;
  // Conflicts are looked for within a group only, which lets W serve both Gas and MenuUp.
  ActionGroup group;
  // By default two keys and then a gamepad source, with {} for an unbound slot. This is only a
  // habit of the table: Set() takes a binding of any kind in any slot.
  Controls::Slots defaults;
};

// The defaults are the keys the game has always had (W/S/A/D, Space, Left
// Shift, Escape, C) with the arrows as second keys, and the usual pad layout:
// triggers for gas and brake, the left stick to steer.
const ActionInfo kInfo[kActions] = {
    {"Gas", "Gas", ActionGroup::Driving, {B::Key(K::W), B::Key(K::UpArrow), B::Axis(X::RightTrigger, 1)}},
    {"Brake", "Brake", ActionGroup::Driving, {B::Key(K::S), B::Key(K::DownArrow), B::Axis(X::LeftTrigger, 1)}},
    {"SteerLeft", "Steer left", ActionGroup::Driving, {B::Key(K::A), B::Key(K::LeftArrow), B::Axis(X::LeftX, -1)}},
    {"SteerRight", "Steer right", ActionGroup::Driving, {B::Key(K::D), B::Key(K::RightArrow), B::Axis(X::LeftX, 1)}},
    {"Handbrake", "Handbrake", ActionGroup::Driving, {B::Key(K::Space), {}, B::Button(P::West)}},
    {"Nitro", "Nitro", ActionGroup::Driving, {B::Key(K::LeftShift), {}, B::Button(P::South)}},
    {"Pause", "Pause", ActionGroup::Driving, {B::Key(K::Escape), B::Key(K::P), B::Button(P::Start)}},
    {"Camera", "Camera view", ActionGroup::Driving, {B::Key(K::C), {}, B::Button(P::North)}},
    {"MenuUp", "Menu up", ActionGroup::Menu, {B::Key(K::UpArrow), B::Key(K::W), B::Button(P::DPadUp)}},
    {"MenuDown", "Menu down", ActionGroup::Menu, {B::Key(K::DownArrow), B::Key(K::S), B::Button(P::DPadDown)}},
    {"MenuLeft", "Menu left", ActionGroup::Menu, {B::Key(K::LeftArrow), B::Key(K::A), B::Button(P::DPadLeft)}},
    {"MenuRight", "Menu right", ActionGroup::Menu, {B::Key(K::RightArrow), B::Key(K::D), B::Button(P::DPadRight)}},
    {"MenuAccept", "Menu select", ActionGroup::Menu, {B::Key(K::Return), B::Key(K::Space), B::Button(P::South)}},
    {"MenuBack", "Menu back", ActionGroup::Menu, {B::Key(K::Escape), B::Key(K::Backspace), B::Button(P::East)}},
};

struct State {
  std::array<Controls::Slots, kActions> slots;
  std::function<void()> onChange;
  GamepadFamily family = GamepadFamily::Generic;
  State() {
    for (size_t i = 0; i < kActions; ++i) slots[i] = kInfo[i].defaults;
  }
};
State& S() {
  static State s;
  return s;
}
// An out-of-range value, Count included, lands on the last action, so the table lookups stay
// within bounds.
size_t Index(InputAction a) { return std::min(static_cast<size_t>(a), kActions - 1); }
void Changed() {
  // Calling an empty std::function throws, and there may be no listener.
  if (S().onChange) S().onChange();
}

// Indexed by the enum's value and also written into stored bindings ("Button:South"). Renaming an
// entry makes text saved under the old name fail to parse.
const char* const kButtonNames[] = {"South", "East", "West", "North", "Back", "Guide", "Start",
                                    "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
                                    "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
const char* const kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
// These catch a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kButtonNames) == static_cast<size_t>(GamepadButton::Count));
static_assert(std::size(kAxisNames) == static_cast<size_t>(GamepadAxis::Count));

float SourceValue(const InputBinding& b) {
  switch (b.kind) {
    case B::Kind::Key: return Input::GetKey(static_cast<K>(b.code)) ? 1.0f : 0.0f;
    case B::Kind::Button: return Input::GetGamepadButton(static_cast<P>(b.code)) ? 1.0f : 0.0f;
    // Multiplying by the direction turns the wanted half of the axis positive, and the other half
    // is cut to 0. With LeftX at -0.6, SteerLeft (-1) reads 0.6 and SteerRight (+1) reads 0.
    case B::Kind::Axis: return std::max(0.0f, Input::GetGamepadAxis(static_cast<X>(b.code)) * static_cast<float>(b.direction));
    case B::Kind::None: break;
  }
  return 0.0f;
}

// Only keys and buttons have a down edge. Axes and empty slots give false, so Pressed() does not
// react to them.
bool SourceWentDown(const InputBinding& b) {
  if (b.kind == B::Kind::Key) return Input::GetKeyDown(static_cast<K>(b.code));
  if (b.kind == B::Kind::Button) return Input::GetGamepadButtonDown(static_cast<P>(b.code));
  return false;
}

// Names as the keys are printed, for the controls page and the HUD.
std::string KeyLabel(KeyCode k) {
  switch (k) {
    case K::LeftShift: return "Left Shift";
    case K::RightShift: return "Right Shift";
    case K::LeftControl: return "Left Ctrl";
    case K::RightControl: return "Right Ctrl";
    case K::LeftAlt: return "Left Alt";
    case K::RightAlt: return "Right Alt";
    case K::UpArrow: return "Up";
    case K::DownArrow: return "Down";
    case K::LeftArrow: return "Left";
    case K::RightArrow: return "Right";
    case K::Return: return "Enter";
    case K::Escape: return "Esc";
    case K::PageUp: return "Page Up";
    case K::PageDown: return "Page Down";
    case K::Comma: return ",";
    case K::Period: return ".";
    case K::Slash: return "/";
    case K::Semicolon: return ";";
    case K::Minus: return "-";
    case K::Equals: return "=";
    default: break;
  }
  std::string n = KeyName(k);
  // Drops the prefix of the digit row's names, so "Alpha7" is shown as "7".
  if (n.rfind("Alpha", 0) == 0) return n.substr(5);
  return n;
}

}  // namespace

// ---- bindings ------------------------------------------------------------------

std::string InputBinding::ToString() const {
  // Writes the form that Parse() reads, such as "Button:West" or "Axis:LeftX-". A button or axis
  // code outside its name table gives an empty string, the same as an unbound slot.
  switch (kind) {
    case Kind::Key: return std::string("Key:") + KeyName(static_cast<KeyCode>(code));
    case Kind::Button:
      return code >= 0 && code < static_cast<int>(std::size(kButtonNames)) ? std::string("Button:") + kButtonNames[code] : "";
    case Kind::Axis:
      return code >= 0 && code < static_cast<int>(std::size(kAxisNames))
                 ? std::string("Axis:") + kAxisNames[code] + (direction < 0 ? "-" : "+")
                 : "";
    case Kind::None: break;
  }
  return "";
}

// The output is written only on success, so on false the caller's binding is unchanged. Empty text
// has no colon and fails too, which is why Deserialize() deals with empty parts first.
bool InputBinding::Parse(const std::string& text, InputBinding& out) {
  auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::string kind = text.substr(0, colon), name = text.substr(colon + 1);
  if (kind == "Key") {
    KeyCode k = KeyFromName(name);
    if (k == KeyCode::None) return false;
    out = Key(k);
    return true;
  }
  if (kind == "Button") {
    for (size_t i = 0; i < std::size(kButtonNames); ++i)
      if (name == kButtonNames[i]) {
        out = Button(static_cast<GamepadButton>(i));
        return true;
      }
    return false;
  }
  // The sign is required, and the size check makes sure that a name is left once it is removed.
  if (kind == "Axis" && name.size() > 1 && (name.back() == '+' || name.back() == '-')) {
    int dir = name.back() == '-' ? -1 : 1;
    name.pop_back();
    for (size_t i = 0; i < std::size(kAxisNames); ++i)
      if (name == kAxisNames[i]) {
        auto a = static_cast<GamepadAxis>(i);
        // A trigger only travels one way: "-" could never be pressed.
        if ((a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger) && dir < 0) return false;
        out = Axis(a, dir);
        return true;
      }
  }
  return false;
}

// ---- the table -------------------------------------------------------------------

const char* Controls::ActionName(InputAction a) { return kInfo[Index(a)].name; }
const char* Controls::ActionLabel(InputAction a) { return kInfo[Index(a)].label; }
ActionGroup Controls::GroupOf(InputAction a) { return kInfo[Index(a)].group; }
const Controls::Slots& Controls::Get(InputAction a) { return S().slots[Index(a)]; }
const Controls::Slots& Controls::Defaults(InputAction a) { return kInfo[Index(a)].defaults; }

void Controls::Set(InputAction a, int slot, const InputBinding& b) {
  // A bad slot number is ignored without running the callback.
  if (slot < 0 || slot >= kSlots) return;
  S().slots[Index(a)][static_cast<size_t>(slot)] = b;
  // Comes after the store so that the callback sees the new binding. Other actions that use the
  // same source keep it; ConflictsOf() is how to find them.
  Changed();
}

void Controls::ResetToDefaults() {
  for (size_t i = 0; i < kActions; ++i) S().slots[i] = kInfo[i].defaults;
  // One call after the whole table is restored, so the callback does not see a half-reset table.
  Changed();
}

// Lists the other actions in the same group that hold this binding in any slot. If Nitro's second
// slot is set to Space, the answer is Handbrake but not MenuAccept, which belongs to the menu
// group.
std::vector<InputAction> Controls::ConflictsOf(InputAction a, int slot) {
  std::vector<InputAction> out;
  if (slot < 0 || slot >= kSlots) return out;
  const InputBinding& b = Get(a)[static_cast<size_t>(slot)];
  // Unbound slots would otherwise match each other, as Handbrake, Nitro and Camera all leave their
  // second slot empty by default.
  if (b.empty()) return out;
  for (size_t i = 0; i < kActions; ++i) {
    auto other = static_cast<InputAction>(i);
    if (other == a || GroupOf(other) != GroupOf(a)) continue;
    const Slots& s = S().slots[i];
    if (std::find(s.begin(), s.end(), b) != s.end()) out.push_back(other);
  }
  return out;
}

// Compares each slot of each action with the whole table and stops at the first clash.
bool Controls::HasConflicts() {
  for (size_t i = 0; i < kActions; ++i)
    for (int s = 0; s < kSlots; ++s)
      if (!ConflictsOf(static_cast<InputAction>(i), s).empty()) return true;
  return false;
}

// ---- reading actions ---------------------------------------------------------------

float Controls::Value(InputAction a) {
  float v = 0;
  // The strongest source counts rather than the sum, so holding both W and the up arrow still
  // gives 1.
  for (const InputBinding& b : Get(a)) v = std::max(v, SourceValue(b));
  return std::min(v, 1.0f);
}

bool Controls::Held(InputAction a) {
  for (const InputBinding& b : Get(a)) {
    float v = SourceValue(b);
    // An axis must pass the threshold, so a slightly off-centre stick does not count as held.
    // Value() has no such limit and returns the small reading.
    if (b.kind == B::Kind::Axis ? v > kAxisThreshold : v > 0) return true;
    // A quick tap may already be released when the state is read; counting its down edge keeps it
    // from being lost.
    if (SourceWentDown(b)) return true;
  }
  return false;
}

// Looks at each slot separately, so pressing a second bound key while the first is held counts as
// a new press.
bool Controls::Pressed(InputAction a) {
  for (const InputBinding& b : Get(a))
    if (SourceWentDown(b)) return true;
  return false;
}

// ---- storing -------------------------------------------------------------------------

std::string Controls::Serialize(InputAction a) {
  std::string out;
  const Slots& s = Get(a);
  for (int i = 0; i < kSlots; ++i) {
    // Commas are written for unbound slots too, because position alone tells the slots apart. An
    // empty middle slot shows as two commas in a row.
    if (i) out += ',';
    out += s[static_cast<size_t>(i)].ToString();
  }
  return out;
}

bool Controls::Deserialize(InputAction a, const std::string& text, std::string& error) {
  Slots slots{};  // a slot the text leaves out is unbound, as the player left it
  const Slots& defaults = Defaults(a);
  bool ok = true;
  size_t start = 0;
  // When the last part ends at the end of the text, start becomes size + 1 and the loop stops.
  // After a trailing comma start equals the size, which gives one more, empty part. Parts beyond
  // the last slot are ignored.
  for (size_t i = 0; i < static_cast<size_t>(kSlots) && start <= text.size(); ++i) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    start = end + 1;
    // An empty part leaves the slot unbound; a valid one has been written into it by Parse().
    if (part.empty() || InputBinding::Parse(part, slots[i])) continue;
    slots[i] = defaults[i];
    // Appends to the caller's string, so one string can collect the messages of several actions.
    error += std::string(error.empty() ? "" : "; ") + ActionName(a) + ": '" + part +
             "' is no key, gamepad button or axis (the default is kept)";
    ok = false;
  }
  // Stored even when some part failed, so the readable slots take effect. The change callback does
  // not run here.
  S().slots[Index(a)] = slots;
  return ok;
}

// There is a single callback: a new one replaces the old, and an empty function turns it off.
void Controls::SetOnChange(std::function<void()> fn) { S().onChange = std::move(fn); }

// ---- names ---------------------------------------------------------------------------

void GamepadInfo::SetFamily(GamepadFamily f) { S().family = f; }
GamepadFamily GamepadInfo::family() { return S().family; }
bool GamepadInfo::inUse() { return Input::gamepadInUse(); }

const char* GamepadInfo::ButtonName(GamepadButton b) {
  // Face buttons by position: south, east, west, north.
  static const char* const kFace[4][4] = {
      {"A", "B", "X", "Y"},                      // generic: the common layout's letters
      {"A", "B", "X", "Y"},                      // Xbox
      {"Cross", "Circle", "Square", "Triangle"},  // PlayStation
      {"B", "A", "Y", "X"},                      // Nintendo: letters swapped by position
  };
  static const char* const kOther[] = {"Back", "Guide", "Start", "Left Stick", "Right Stick", "LB", "RB",
                                       "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right"};
  static const char* const kPsOther[] = {"Share", "PS", "Options", "L3", "R3", "L1", "R1",
                                         "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right"};
  static const char* const kNxOther[] = {"-", "Home", "+", "Left Stick", "Right Stick", "L", "R",
                                         "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right"};
  int i = static_cast<int>(b);
  int f = static_cast<int>(family());
  // Must come before the lookups below, which index the tables directly.
  if (i < 0 || i >= static_cast<int>(GamepadButton::Count)) return "?";
  // The row is the family's enum value, so the rows of kFace must follow the order of
  // GamepadFamily.
  if (i < 4) return kFace[f][i];
  // These tables begin after the four face buttons. LeftShoulder is 9, so entry 5 is used: "L1"
  // here, "L" in the next table and "LB" in the common one.
  if (family() == GamepadFamily::PlayStation) return kPsOther[i - 4];
  if (family() == GamepadFamily::Nintendo) return kNxOther[i - 4];
  return kOther[i - 4];
}

// On the sticks' Y axes negative means up. The triggers ignore the direction, having one way to
// travel.
const char* GamepadInfo::AxisName(GamepadAxis a, int direction) {
  bool ps = family() == GamepadFamily::PlayStation, nx = family() == GamepadFamily::Nintendo;
  switch (a) {
    case GamepadAxis::LeftX: return direction < 0 ? "Left Stick Left" : "Left Stick Right";
    case GamepadAxis::LeftY: return direction < 0 ? "Left Stick Up" : "Left Stick Down";
    case GamepadAxis::RightX: return direction < 0 ? "Right Stick Left" : "Right Stick Right";
    case GamepadAxis::RightY: return direction < 0 ? "Right Stick Up" : "Right Stick Down";
    case GamepadAxis::LeftTrigger: return ps ? "L2" : nx ? "ZL" : "LT";
    case GamepadAxis::RightTrigger: return ps ? "R2" : nx ? "ZR" : "RT";
    case GamepadAxis::Count: break;
  }
  return "?";
}

// Text for display, not for storing; ToString() gives the stored form. An unbound slot gives an
// empty string.
std::string Controls::Describe(const InputBinding& b) {
  switch (b.kind) {
    case B::Kind::Key: return KeyLabel(static_cast<KeyCode>(b.code));
    case B::Kind::Button: return GamepadInfo::ButtonName(static_cast<GamepadButton>(b.code));
    case B::Kind::Axis: return GamepadInfo::AxisName(static_cast<GamepadAxis>(b.code), b.direction);
    case B::Kind::None: break;
  }
  return "";
}

// Returns the first slot that fits the device in use. With the default bindings Gas shows W on the
// keyboard and the right trigger on a pad. If no slot fits, the result is unbound and ShownName()
// is empty.
InputBinding Controls::Shown(InputAction a) {
  bool pad = GamepadInfo::inUse();
  for (const InputBinding& b : Get(a))
    if (!b.empty() && b.isGamepad() == pad) return b;
  return {};
}

std::string Controls::ShownName(InputAction a) { return Describe(Shown(a)); }

}  // namespace sky
