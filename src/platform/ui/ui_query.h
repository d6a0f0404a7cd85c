// Light questions about the UI for game code (no ImGui behind this header).
#pragma once

#include "platform/math/math.h"

namespace sky {

// True when a press at `screenPoint` (pixels, y up) would land on a control
// or on any graphic that catches pointers, in the running engine's UI.
bool UIHitAt(Vec2 screenPoint);

}  // namespace sky
