// Player-bindable controls: every game action can be held by keys, gamepad
// buttons or one direction of a gamepad axis, as the player chose on the
// controls page. Game code asks for actions, never for raw keys, so a
// rebinding reaches every place that reads the action.
//
// Each action has kSlots bindings: two for the keyboard and one for the
// gamepad by default, though any slot may hold any kind of source. Bindings
// are kept as short texts ("Key:W", "Button:South", "Axis:RightTrigger+") so
// the game can store them with the progress; Controls itself knows no store.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace sky {

enum class InputAction {
  Gas, Brake, SteerLeft, SteerRight, Handbrake, Nitro, Pause, Camera,
  MenuUp, MenuDown, MenuLeft, MenuRight, MenuAccept, MenuBack,
  Count
};

// Actions that are read at the same time: a source bound twice within one
// group is a conflict; the same key driving and navigating the menu is not.
enum class ActionGroup { Driving, Menu };

struct InputBinding {
  enum class Kind { None, Key, Button, Axis };
  Kind kind = Kind::None;
  int code = 0;       // KeyCode, GamepadButton or GamepadAxis
  int direction = 1;  // axes: +1 or -1 (triggers only +1)

  static InputBinding Key(KeyCode k) { return {Kind::Key, static_cast<int>(k), 1}; }
  static InputBinding Button(GamepadButton b) { return {Kind::Button, static_cast<int>(b), 1}; }
  static InputBinding Axis(GamepadAxis a, int dir) { return {Kind::Axis, static_cast<int>(a), dir < 0 ? -1 : 1}; }

  bool empty() const { return kind == Kind::None; }
  bool isGamepad() const { return kind == Kind::Button || kind == Kind::Axis; }
  bool operator==(const InputBinding&) const = default;

  // "Key:W", "Button:South", "Axis:LeftX-"; "" when empty.
  std::string ToString() const;
  // Reads ToString's text; false (and `out` untouched) for anything else.
  static bool Parse(const std::string& text, InputBinding& out);
};

class Controls {
 public:
  static constexpr int kSlots = 3;
  using Slots = std::array<InputBinding, kSlots>;
  // A gamepad axis beyond this counts as held (0..1).
  static constexpr float kAxisThreshold = 0.5f;

  static const char* ActionName(InputAction a);   // "Gas", "SteerLeft", "MenuAccept": store keys
  static const char* ActionLabel(InputAction a);  // "Gas", "Steer left": for the controls page
  static ActionGroup GroupOf(InputAction a);

  static const Slots& Get(InputAction a);
  static const Slots& Defaults(InputAction a);
  // Binds one slot; an empty binding clears it.
  static void Set(InputAction a, int slot, const InputBinding& b);
  static void ResetToDefaults();

  // The other actions of `a`'s group that share a binding with slot `slot`.
  static std::vector<InputAction> ConflictsOf(InputAction a, int slot);
  static bool HasConflicts();

  // Held now (any slot); for keys and buttons also "went down this frame", so
  // a tap shorter than a frame still reaches the game.
  static bool Held(InputAction a);
  // Went down this frame (keys, buttons; axes crossing the threshold count
  // only through Held's edges, which the caller tracks).
  static bool Pressed(InputAction a);
  // How far the action is pushed, 0..1 (axes give their travel, keys 1).
  static float Value(InputAction a);

  // The stored form: one text per action, slots separated by ','.
  static std::string Serialize(InputAction a);
  // Reads Serialize's text for `a`; unreadable parts fall back to the
  // action's defaults and are named in `error` (the rest is kept).
  static bool Deserialize(InputAction a, const std::string& text, std::string& error);

  // Called after every change (Set, ResetToDefaults) so the game can store it.
  static void SetOnChange(std::function<void()> fn);

  // What to show for a binding: key names as printed on keys ("W", "Left
  // Shift"), gamepad sources as the connected pad labels them ("A", "Cross").
  static std::string Describe(const InputBinding& b);
  // The first binding of the kind in use: the gamepad's when a gamepad was
  // used last, else the keyboard's; empty when none.
  static InputBinding Shown(InputAction a);
  static std::string ShownName(InputAction a);
};

// The gamepad family decides the names of its face buttons.
enum class GamepadFamily { Generic, Xbox, PlayStation, Nintendo };

// Gamepad names and the "last used device" the HUD follows.
class GamepadInfo {
 public:
  static void SetFamily(GamepadFamily f);
  static GamepadFamily family();
  static const char* ButtonName(GamepadButton b);  // for the current family
  static const char* AxisName(GamepadAxis a, int direction);
  // Input::gamepadInUse(): the pad was used after the keyboard or pointer.
  static bool inUse();
};

}  // namespace sky
