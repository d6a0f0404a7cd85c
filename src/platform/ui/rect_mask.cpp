/*
 * Registers RectMask with no fields; its presence is its whole state.
 */
#include "platform/ui/rect_mask.h"

#include "platform/core/codecs.h"

namespace sky {
SKY_REGISTER(RectMask) {}
}  // namespace sky
