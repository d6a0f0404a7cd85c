// On the win panel: the stars the run earned (by the share of the level's
// coins picked up) light one by one, and the reward counts up to its figure,
// on real time, since the panel opens over the finish's slow motion.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class Text;
}

class WinCelebration : public sky::Component {
  SKY_COMPONENT(WinCelebration, sky::Component)
 public:
  sky::Ref<sky::Text> rewardText;          // counts up to the level's reward
  std::vector<sky::Ref<sky::Text>> stars;  // star glyphs, left to right
  float countSeconds = 1.2f;               // real seconds the count takes
  sky::Color litColor{1.0f, 0.816f, 0.251f, 1.0f};
  sky::Color unlitColor{1.0f, 1.0f, 1.0f, 0.19f};

  void OnEnable() override;

  // 1 for a win, 2 with at least half the coins, 3 with all of them (a level
  // with no coins earns all three).
  static int StarsFor(int picked, int total);
  int starsEarned() const { return earned_; }

 private:
  sky::Routine Celebrate(int reward);
  int earned_ = 0;
};
