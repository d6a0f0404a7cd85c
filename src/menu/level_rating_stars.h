// One to five stars on each level button: how hard the level is, from the
// ratings the rating tool ships in content/levels/ratings.json (the human
// driver profile's wins over several seeds and vehicles). The stars follow
// the mode the level list shows; a level with no rating shows none.
#pragma once

#include <vector>

#include "platform/core/component.h"

class LevelRatingStars : public sky::Component {
  SKY_COMPONENT(LevelRatingStars, sky::Component)
 public:
  void Start() override;
  void Update() override;

  // The stars of `level` (zero-based) in `mode` (0 career, 1 stunt, other
  // values mega ramp, as the game reads the stored mode); 0 when unrated.
  int StarsFor(int mode, int level) const;

 private:
  void Show(int mode);
  std::vector<std::vector<int>> stars_;  // by mode, by level
  int shownMode_ = -1;
  size_t shownButtons_ = 0;
};
