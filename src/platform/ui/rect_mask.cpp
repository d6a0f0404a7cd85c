#include "platform/ui/rect_mask.h"

namespace sky {
SKY_REGISTER(RectMask) {}
}  // namespace sky
