// Values that last for the whole run, across scene loads, and are never stored.
#pragma once

#include "platform/core/object.h"

namespace sky {
class Transform;
}

class GlobalScript {
 public:
  // A checkpoint was passed in this attempt; cleared by the restart button.
  static inline bool CheckPointTrigger = false;
  // The respawn point: the last checkpoint or start-position volume passed.
  static inline sky::Ref<sky::Transform> LastCheckPointPos;
  // The screen fade-in has been played; cleared before scene changes.
  static inline bool FadinStatus = false;
};
