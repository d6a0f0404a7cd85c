// Opens one of the menu's windows on its own once the menu is up: for
// screenshots of the menu (scripts/gallery) without clicking through it.
// Off unless the command line names a window ("--open-window NAME").
// It taps the same buttons a player taps, with the same pointer input, so the
// window opens as it does in play (first-run profile accepted on the way).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sky {
class GameObject;
}

// A player's tap on `g`'s middle, through the pointer input: false (and no
// tap) when it is not on screen or cannot be pressed. The showcase and the
// automated campaign both press the menu this way.
bool TapAt(sky::GameObject* g);

class MenuShowcase {
 public:
  // "", "first-run", "main", "car0".."car7", "environments", "modes", "levels",
  // "settings", "profile" or "exit".
  static inline std::string openWindow;
  // Empty when `name` is a window the showcase can open, else the message.
  static std::string Check(const std::string& name);
  // Once a frame: the next tap when its button is on screen and can be pressed.
  static void Step();

 private:
  struct Tap {
    std::string path;             // the button, from its canvas
    std::function<bool()> done;   // what its tap opens is open
  };
  static std::vector<Tap> Taps(const std::string& name);
};
