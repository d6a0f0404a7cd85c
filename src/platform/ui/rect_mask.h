// Clips its object's children (and its own graphics) to its rectangle, for
// drawing and for pointer hits: the viewport of a scroll view.
#pragma once

#include "platform/core/component.h"

namespace sky {

class RectMask : public Component {
  SKY_COMPONENT(RectMask, Component)
};

}  // namespace sky
