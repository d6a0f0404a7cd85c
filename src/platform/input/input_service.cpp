/*
 * Drains SDL's event queue at the start of a frame and translates the events into Input's
 * Simulate* calls, which keep the actual state. HandleEvent takes an event first and the listeners
 * get it afterwards. The one open gamepad and the finger numbering live in function statics, which
 * outlast a service object, so the constructor and destructor tidy them. Gamepad support starts in
 * the first BeginFrame that finds SDL video running.
 */
#include "platform/input/input_service.h"

#include <SDL.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"

namespace sky {
namespace {

// Scancodes name positions on the keyboard, not printed letters, so the driving keys keep their
// places on other layouts. The ranges need both enums to run in the same unbroken order. Keys not
// listed become None, which the Simulate* calls ignore.
KeyCode FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  // SDL places 0 after 9 while KeyCode has Alpha0 before Alpha1, so 0 gets its own case below.
  // SDL_SCANCODE_3 gives Alpha1 + 2, which is Alpha3.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  switch (sc) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // the phone's back key arrives as AC_BACK
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_HOME: return KeyCode::Home;
    case SDL_SCANCODE_END: return KeyCode::End;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
    case SDL_SCANCODE_INSERT: return KeyCode::Insert;
    case SDL_SCANCODE_COMMA: return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD: return KeyCode::Period;
    case SDL_SCANCODE_SLASH: return KeyCode::Slash;
    case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
    default: return KeyCode::None;
  }
}

Vec2 WindowToScreen(Uint32 windowId, int x, int y) {
  int w = 0, h = 0;
  // If the window is not found the size stays 0 by 0, and the default mapping then returns the
  // point unchanged.
  if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &w, &h);
  return Input::WindowToScreen(Vec2(static_cast<float>(x), static_cast<float>(y)),
                               Vec2(static_cast<float>(w), static_cast<float>(h)));
}

// Touches come normalised over the whole window, y from the top.
Vec2 TouchToScreen(float x, float y) {
  // On a screen of 1600 by 1200, the touch (0.25, 0.25) lands at (400, 900).
  return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
}

// SDL's finger ids are large and arbitrary; pointers get small ids from 0,
// reusing the lowest free one, as touch screens number their fingers.
std::map<SDL_FingerID, int>& Fingers() {
  static std::map<SDL_FingerID, int> f;
  return f;
}
// Returns -2 for an unknown finger when create is false; -1 is taken by the mouse pointer. Callers
// that pass false must check for a negative id.
int FingerId(SDL_FingerID f, bool create) {
  auto& m = Fingers();
  auto it = m.find(f);
  if (it != m.end()) return it->second;
  if (!create) return -2;
  int id = 0;
  // The map is ordered by SDL's ids, not by ours, so each hit restarts the scan with the next
  // number. With 1 and 0 in use, it tries 0, then 1, and settles on 2.
  for (bool used = true; used; ) {
    used = false;
    for (auto& [k, v] : m)
      if (v == id) {
        used = true;
        ++id;
        break;
      }
  }
  m[f] = id;
  return id;
}

// Returns a reference so that callers can replace the handle. Null means no pad is open; whoever
// closes the pad must also set it to null, since other code tests it before use.
SDL_GameController*& Pad() {
  static SDL_GameController* pad = nullptr;
  return pad;
}

GamepadFamily FamilyOf(SDL_GameController* pad) {
  switch (SDL_GameControllerGetType(pad)) {
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE: return GamepadFamily::Xbox;
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5: return GamepadFamily::PlayStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return GamepadFamily::Nintendo;
    default: return GamepadFamily::Generic;
  }
}

// Takes a device index, not the instance id that SDL gives with removal events. If opening fails,
// Pad() stays null and a later device can still be taken.
void OpenPad(int deviceIndex) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
  Pad() = SDL_GameControllerOpen(deviceIndex);
  if (!Pad()) return;
  const char* name = SDL_GameControllerName(Pad());
  log::Info("input: gamepad '", name ? name : "unnamed", "' connected");
  GamepadInfo::SetFamily(FamilyOf(Pad()));
  Input::SimulateGamepadConnected(true);
}

float AxisValue(SDL_GameControllerAxis a, Sint16 v) {
  // The lowest Sint16 is -32768, which gives slightly less than -1, hence the limit below.
  // Triggers run from 0 upwards and do not need it.
  float f = static_cast<float>(v) / 32767.0f;
  if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return f;
  return f < -1.0f ? -1.0f : f;
}

}  // namespace

InputService::InputService() {
  Input::Reset();
  // An earlier service may have ended with fingers still down; their numbers would otherwise stay
  // taken.
  Fingers().clear();
}

InputService::~InputService() {
  // Clearing the handle lets a later service open a pad again, as a new one is accepted only while
  // Pad() is null.
  if (Pad()) {
    SDL_GameControllerClose(Pad());
    Pad() = nullptr;
  }
  Input::Reset();
}

void InputService::BeginFrame() {
  // No window, no SDL: headless runs take their input from Simulate* only.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (!controllersStarted_) {
    // Set before the attempt, so a failure is logged once and not tried again in each frame.
    controllersStarted_ = true;
    // Starting the subsystem queues an added event for pads already plugged in, so the loop below
    // can open one in this same call.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      log::Warn("input: no gamepad support (", SDL_GetError(), ")");
    } else {
      // SDL's own controller database knows the common pads (and reads
      // SDL_GAMECONTROLLERCONFIG); a player's extra mappings can sit in the
      // data folder under the database's usual file name.
      std::string extra = Application::dataPath() + "/gamecontrollerdb.txt";
      // Opened only to see whether the file exists: having none is normal and stays silent, while
      // one that SDL cannot load gets a warning.
      if (std::FILE* f = std::fopen(extra.c_str(), "r")) {
        std::fclose(f);
        int n = SDL_GameControllerAddMappingsFromFile(extra.c_str());
        if (n < 0) log::Warn("input: ", extra, ": ", SDL_GetError());
      }
    }
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Input is updated before the listeners run, so a listener that queries Input sees the state
    // with this event included.
    HandleEvent(e);
    Input::DispatchEvent(e);
  }
}

void InputService::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // Press would ignore a repeat anyway, but SimulateKeyDown also clears padInUse, so a key
      // held down would keep taking the prompts away from the gamepad.
      if (!e.key.repeat) Input::SimulateKeyDown(FromScancode(e.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      Input::SimulateKeyUp(FromScancode(e.key.keysym.scancode));
      break;
    case SDL_TEXTINPUT:
      Input::SimulateText(e.text.text);
      break;
    // SDL also reports touches as a mouse and the mouse as a touch; take each
    // device only from its own events so a finger is one pointer, not two.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // Keeps the index inside the table and drops side buttons, which SDL numbers from 4.
      if (e.button.button >= 1 && e.button.button <= 3) {
        static const int kIndex[] = {0, 0, 2, 1};  // SDL: 1 left, 2 middle, 3 right
        Input::SimulateMouseButton(kIndex[e.button.button], e.type == SDL_MOUSEBUTTONDOWN,
                                   WindowToScreen(e.button.windowID, e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Input::SimulateMouseMove(WindowToScreen(e.motion.windowID, e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports its sign reversed; negating it keeps up positive.
      Input::SimulateScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      break;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      Input::SimulatePointerDown(FingerId(e.tfinger.fingerId, true), TouchToScreen(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Only a finger's down event hands out a number. Motion of a finger whose start was not seen
      // gets -2 and is dropped.
      int id = FingerId(e.tfinger.fingerId, false);
      if (id >= 0) Input::SimulatePointerMove(id, TouchToScreen(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      int id = FingerId(e.tfinger.fingerId, false);
      if (id >= 0) {
        // The pointer ends before its number is freed. The next touch may reuse that number within
        // the same frame, which works because Input looks only for live pointers.
        Input::SimulatePointerUp(id, TouchToScreen(e.tfinger.x, e.tfinger.y));
        Fingers().erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // The first pad drives; one plugged in later waits until that one goes.
      if (!Pad()) OpenPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // On removal, which holds an instance id, unlike the device index of the added event, so it
      // is compared with the open pad's own id.
      if (Pad() && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad())) == e.cdevice.which) {
        log::Info("input: gamepad disconnected");
        SDL_GameControllerClose(Pad());
        Pad() = nullptr;
        // Must come before the search for another pad: it releases the old pad's buttons and axes,
        // and run afterwards it would mark the new pad as disconnected.
        Input::SimulateGamepadConnected(false);
        // Another pad still plugged in takes over at once.
        for (int i = 0; i < SDL_NumJoysticks() && !Pad(); ++i)
          if (SDL_IsGameController(i)) OpenPad(i);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // GamepadAxis follows SDL's axis order, so the number is cast directly; the check keeps out
      // values beyond the enum.
      if (e.caxis.axis < static_cast<int>(GamepadAxis::Count)) {
        auto a = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
        Input::SimulateGamepadAxis(static_cast<GamepadAxis>(e.caxis.axis), AxisValue(a, e.caxis.value));
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Our button order is SDL's; buttons beyond it (paddles, share) are not used.
      if (e.cbutton.button < static_cast<int>(GamepadButton::Count))
        Input::SimulateGamepadButton(static_cast<GamepadButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
}

}  // namespace sky
