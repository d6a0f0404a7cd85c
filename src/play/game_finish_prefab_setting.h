// At the finish: swaps the driven vehicle for the display model of the same
// vehicle index.
#pragma once

#include <vector>

#include "platform/core/component.h"

class GameFinishPrefabSetting : public sky::Component {
  SKY_COMPONENT(GameFinishPrefabSetting, sky::Component)
 public:
  std::vector<sky::Ref<sky::GameObject>> cars;  // one display model per vehicle index
  int carNum = 0;

  void OnEnable() override;
};
