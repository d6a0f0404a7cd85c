// The automated campaign (--campaign N): plays N career levels through the
// menus like a player with a finger. Every step is a tap (a pointer going
// down and up) at the middle of a control on screen, found by its place in
// the menu scene, and only when that control is visible and interactable.
// The gameplay itself is the automated driver's. Between two taps it waits
// for the screen to settle, as a player would.
#pragma once

#include <string>
#include <vector>

class GameActionManager;
class GameMainMenuManager;
namespace sky {
class Component;
class GameObject;
}  // namespace sky

class Campaign {
 public:
  struct Level {
    bool win = false;
    double seconds = 0;
    int coins = 0, level = 0, unlocked = 0;
  };
  std::vector<Level> levels;
  int target = 0;

  bool active() const { return target > 0; }
  bool done() const { return static_cast<int>(levels.size()) >= target; }

  // After every frame; true ends the run.
  bool Step();

 private:
  static constexpr double kSettle = 0.4;  // seconds between two taps
  double nextAction_ = 0;
  bool resultTaken_ = false;
  int levelDone_ = -1;   // levels.size() when the win panel was last answered
  int videoTries_ = 0;   // taps on a locked level waiting for its video

  static bool InLoadedScene(sky::Component* c);
  // A tap at the middle of `g` when it is on screen and can be pressed.
  bool Tap(sky::GameObject* g, double now);
  static sky::GameObject* Find(sky::GameObject* root, const std::string& path);
  static sky::GameObject* Root(const std::string& name);

  bool InLevel(GameActionManager* gam, double now);
  void InMenu(GameMainMenuManager* m, double now);
  // Buys the next vehicle when the coins cover it, else plays.
  void AtShowroom(sky::GameObject* ui, double now);
  // The stored level; a locked one is unlocked by its video when one plays,
  // else the highest open level is played.
  void AtLevels(GameMainMenuManager* m, sky::GameObject* ui, double now);
};
