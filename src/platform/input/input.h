// Keyboard, pointers (mouse and touch), gamepad and named axes.
//
// One state machine serves the window and the headless runs: SDL events (see
// InputService) and the Simulate* calls of tests and automated drivers both
// end up in the same Press/Release/Move steps below.
//
// Frames: an edge ("went down this frame") belongs to the engine frame it
// happened in. Input given between two frames (a test calling SimulateKeyDown
// before Step, or SDL events pumped at the start of a frame) belongs to the
// frame that runs next, so GetKeyDown is true for the whole of that frame and
// false afterwards.
//
// Pointer coordinates are screen pixels of the game's picture (Screen::width()
// by Screen::height()), origin at the bottom-left corner, y growing upwards:
// the same screen space as Camera::WorldToScreenPoint and the UI layout, so a
// touch position can be handed to either without flipping. (SDL and ImGui
// count y from the top; the input service and the UI flip at their edges.)
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math/math.h"

union SDL_Event;

namespace sky {

enum class KeyCode : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab, Delete, Home, End,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  PageUp, PageDown, Insert, Comma, Period, Slash, Semicolon, Minus, Equals,
  Count
};

// The key's name as content and logs write it ("W", "Space", "LeftShift", "Alpha1").
const char* KeyName(KeyCode k);
// The key with that name, or KeyCode::None.
KeyCode KeyFromName(const std::string& name);

enum class PointerPhase { Began, Moved, Stationary, Ended };

// One finger on the touch screen, or the mouse while its left button is held.
struct Pointer {
  int id = 0;
  Vec2 position{0.0f};       // screen pixels, bottom-left origin, y up
  Vec2 deltaPosition{0.0f};  // movement during this frame
  Vec2 pressPosition{0.0f};  // where it went down
  PointerPhase phase = PointerPhase::Began;
  bool isMouse = false;
};

// What happened to a pointer, in order, during the current frame. The UI
// walks these rather than the pointer states so that a tap that went down and
// up within one frame still presses and releases a button.
struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type = Type::Down;
  int id = 0;
  Vec2 position{0.0f};
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// Named by position (south = A on most pads), so bindings survive pad brands.
enum class GamepadButton {
  South, East, West, North, Back, Guide, Start, LeftStick, RightStick,
  LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight, Count
};

class Input {
 public:
  static constexpr int kMousePointerId = -1;

  // --- keyboard ---
  static bool GetKey(KeyCode k);      // held
  static bool GetKeyDown(KeyCode k);  // went down this frame
  static bool GetKeyUp(KeyCode k);    // went up this frame
  static bool anyKey();
  static bool anyKeyDown();
  // A widget that handled this frame's press of `k` takes it: GetKeyDown (and
  // GetGamepadButtonDown) read false for the rest of the frame, so Escape in
  // a text field does not also go Back. The key still reads as held.
  static void UseKeyDown(KeyCode k);
  static void UseGamepadButtonDown(GamepadButton b);
  // Text typed this frame (UTF-8), for text fields.
  static std::string inputString();

  // --- pointers ---
  // The pointers down this frame, including those that ended in it; in the
  // order they went down.
  static std::vector<Pointer> pointers();
  static int pointerCount();
  static bool GetPointer(int id, Pointer& out);
  static const std::vector<PointerEvent>& pointerEvents();
  // Mouse (button 0 left, 1 right, 2 middle) and its last position.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();
  static float mouseScrollDelta();  // wheel notches this frame, up positive

  // --- gamepad (the first connected one) ---
  static bool gamepadConnected();
  // Sticks -1..1 (y down positive, as the pad reports it); triggers 0..1.
  static float GetGamepadAxis(GamepadAxis a);
  static bool GetGamepadButton(GamepadButton b);
  static bool GetGamepadButtonDown(GamepadButton b);
  static bool GetGamepadButtonUp(GamepadButton b);
  // The gamepad was used after the keyboard, mouse or touch: the HUD and the
  // menus then show the pad's buttons instead of keys.
  static bool gamepadInUse();

  // --- named axes ---
  // "Horizontal": right/D +1, left/A -1, the left stick, the on-screen joystick.
  // "Vertical":   up/W +1, down/S -1, the left stick (up positive), the joystick.
  // "Mouse X", "Mouse Y": the mouse's movement during this frame, in units of
  //                  kMouseAxisPerPixel per screen pixel (right and up positive),
  //                  not clamped.
  // Any other name reads only what SetVirtualAxis gave it. Of the sources the
  // one pushed furthest wins; the result lies in [-1, 1]. Values are raw: no
  // smoothing, so a key reads 1 the frame it goes down.
  static float GetAxis(const std::string& name);
  // The on-screen joystick's value for an axis (kept until changed).
  static void SetVirtualAxis(const std::string& name, float value);
  static float virtualAxis(const std::string& name);
  // Stick values below this magnitude read as 0.
  static constexpr float kStickDeadZone = 0.15f;
  static constexpr float kMouseAxisPerPixel = 0.1f;

  // How the input service turns an SDL window position (window points, y
  // from the top) into screen pixels. By default it scales the window onto
  // Screen's resolution; the app installs the window's own mapping when the
  // picture is letterboxed.
  static void SetWindowMapping(std::function<Vec2(Vec2 windowPoint, Vec2 windowSize)> toScreen);
  static Vec2 WindowToScreen(Vec2 windowPoint, Vec2 windowSize);

  // --- raw SDL events (window resize, quit, ImGui) ---
  // Listeners see every SDL event the input service pumps, after input has
  // taken what it needs. Returns an id for RemoveEventListener.
  static int AddEventListener(std::function<void(const SDL_Event&)> fn);
  static void RemoveEventListener(int id);
  static void DispatchEvent(const SDL_Event& e);  // to the listeners

  // --- the state machine (SDL events and tests both come here) ---
  static void SimulateKeyDown(KeyCode k);
  static void SimulateKeyUp(KeyCode k);
  static void SimulateText(const std::string& utf8);
  static void SimulatePointerDown(int id, Vec2 position);
  static void SimulatePointerMove(int id, Vec2 position);
  static void SimulatePointerUp(int id, Vec2 position);
  static void SimulatePointerUp(int id);  // where it last was
  static void SimulateMouseButton(int button, bool down, Vec2 position);
  static void SimulateMouseMove(Vec2 position);
  static void SimulateScroll(float notches);
  static void SimulateGamepadConnected(bool connected);
  static void SimulateGamepadAxis(GamepadAxis a, float value);
  static void SimulateGamepadButton(GamepadButton b, bool down);

  // Forgets every key, pointer, axis and gamepad value (not the listeners).
  // The input service calls it when it is made, so each engine starts clean.
  static void Reset();
};

}  // namespace sky
