// The win panel of levels with the self-contained finish: shows and pays the
// level's score and reward and raises the career unlock.
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace sky {
class Text;
}

class CompletePanal : public sky::Component {
  SKY_COMPONENT(CompletePanal, sky::Component)
 public:
  std::vector<int> levelScores;   // by level number - 1
  std::vector<int> levelRewards;  // by level number - 1
  sky::Ref<sky::Text> score;
  sky::Ref<sky::Text> reward;
  sky::Ref<sky::Text> total;
  sky::Ref<sky::Text> levelnum;

  void OnEnable() override;
};
