// The graphics level every optional effect obeys (the showroom's particles,
// the highlight materials, the view distance): the lower of the device's
// level (set by the check at start, lowered by the frame-rate adjuster) and
// the quality the player chose in the settings. Read it when deciding, not
// once: either can drop while a scene runs.
#pragma once

#include <algorithm>

#include "flow/gpu_level_checker.h"
#include "platform/core/settings.h"

namespace graphics {

// 0 High, 1 Standered, 2 Low, as GPULevelChecker counts.
inline int EffectiveLevel() {
  int top = static_cast<int>(sky::QualitySettings::names().size()) - 1;
  int player = std::clamp(top - sky::QualitySettings::GetQualityLevel(), 0, 2);
  return std::max(static_cast<int>(GPULevelChecker::graphicLevelGPUBased), player);
}

// The optional extras show on the top level only.
inline bool ExtrasOn() { return EffectiveLevel() == 0; }

}  // namespace graphics
