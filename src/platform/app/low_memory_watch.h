// Watches the machine's memory the way a phone's system would warn an app:
// about once a second of real time it reads the kernel's figures and, when
// memory runs short, raises Application's low-memory notice (once per
// shortage; the notice comes again only after memory has recovered).
//
// Short means MemAvailable below kMinAvailablePercent of MemTotal, capped at
// kMinAvailableMb (what the game's next scene load may still ask for) and
// never below kFloorMb, or tasks stalled on memory for at least kStallPercent
// of the last ten seconds (/proc/pressure/memory "some avg10"). A busy desktop
// with a few hundred MB free is not a phone about to kill the game.
#pragma once

#include <string>

namespace sky::app {

class LowMemoryWatch {
 public:
  static constexpr int kMinAvailablePercent = 1;
  static constexpr int kMinAvailableMb = 96;
  static constexpr int kFloorMb = 32;
  static constexpr float kStallPercent = 40;
  static constexpr double kPollSeconds = 1.0;

  // `root` is where proc/ is found ("" or "/" on a real machine; a test's
  // folder of fake figures otherwise).
  explicit LowMemoryWatch(std::string root = "");
  // Called once a frame with the real seconds since the last call.
  void Tick(double realSeconds);
  // Reads the figures now; true when they say memory is short.
  bool Poll();
  int notices() const { return notices_; }

  static bool IsShort(int availableMb, int totalMb, float stallPercent);

 private:
  std::string root_;
  double sinceLast_ = 0;
  bool short_ = false;
  int notices_ = 0;
};

}  // namespace sky::app
