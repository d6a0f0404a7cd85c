// The one accessor over the store: the current-level slot.
#pragma once

#include <string>

#include "platform/core/component.h"

class UserPrefs : public sky::Component {
  SKY_COMPONENT(UserPrefs, sky::Component)
 public:
  static inline const std::string currentLevelPropertyName = "currentLevel";
  int Get_CurrentLevel();
  void Set_CurrentLevel(int val);
};
