// The prize wheel of the "SpinWheel" scene: one free spin per calendar day
// (the player's local date), coin prizes on its sectors.
//
// The spin slows like a real wheel under steady friction (its speed falls
// in a straight line to zero), so it lands on the prize chosen when the spin
// began. Choosing the prize stores the day's spin and the prize owed in one
// write; the payment stores the new balance and clears the owed prize in
// another. A game killed in between pays the owed prize the next time the
// wheel is opened, and never pays it twice.
//
// Stored keys: DatabaseStrings::SpinWheelDay and SpinWheelOwed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "state/database_strings.h"

namespace sky {
class Button;
class Image;
class Text;
class Texture;
}  // namespace sky

class SpinWheel : public sky::Component {
  SKY_COMPONENT(SpinWheel, sky::Component)
 public:
  static inline const std::string& DayKey = DatabaseStrings::SpinWheelDay;
  static inline const std::string& OwedKey = DatabaseStrings::SpinWheelOwed;

  std::vector<int> prizes{100, 250, 50, 500, 150, 1000, 75, 300};  // coins, clockwise from the top
  float spinSeconds = 5;  // from the push to the stop
  int turns = 5;          // whole turns before the landing sector
  sky::Ref<sky::Image> wheel;
  sky::Ref<sky::Button> spinButton;
  sky::Ref<sky::Text> statusText;
  sky::Ref<sky::Text> coinsText;
  std::string backScene = "mainmenu_scene";  // Back, when it exists; else build index 1

  void Start() override;
  void Update() override;
  void Spin();
  void Back();

  // The local calendar day as yyyymmdd.
  static int Today();
  static bool FreeSpinAvailable();
  // Seconds from now to the local midnight, when the next free spin comes.
  static int SecondsToNextFreeSpin();
  // "Next free spin in 5 h 07 min" (under an hour: "in 12 min"; under a
  // minute: "in less than a minute").
  static std::string NextFreeSpinText(int seconds);
  bool spinning() const { return spinning_; }
  float angle() const { return angle_; }  // degrees, clockwise
  // Where the wheel stands `t` seconds into a spin of `duration` seconds
  // that travels `total` degrees: constant deceleration to a stop.
  static float EasedAngle(float total, float t, float duration);
  // The sector under the pointer (at the top) at `angle`.
  int SectorAt(float angle) const;

 private:
  void PayOwed(const char* why);
  void Paint();
  void Refresh();
  std::shared_ptr<sky::Texture> texture_;
  std::vector<sky::Ref<sky::Text>> labels_;
  bool spinning_ = false;
  float angle_ = 0, from_ = 0, travel_ = 0, t_ = 0;
  int prizeIndex_ = -1;
  float paintedAngle_ = -1;
  std::vector<float> pixelAngle_, pixelCover_;
  double statusAt_ = 0;  // real time of the last countdown refresh
  std::string wonLine_;  // the prize this visit paid, kept above the countdown
};
