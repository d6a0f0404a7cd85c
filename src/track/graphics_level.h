// Whether the device runs the top graphics level, where the optional visual
// extras are shown: the top entry of the quality levels ("HIGH").
#pragma once

#include "platform/core/settings.h"

namespace track {
inline bool TopGraphicsLevel() {
  return sky::QualitySettings::GetQualityLevel() >= static_cast<int>(sky::QualitySettings::names().size()) - 1;
}
}  // namespace track
