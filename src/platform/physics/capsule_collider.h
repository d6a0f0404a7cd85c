#pragma once

#include "platform/physics/collider.h"

namespace sky {

class CapsuleCollider : public Collider {
  SKY_COMPONENT(CapsuleCollider, Collider)
 public:
  float radius = 0.5f;  // metres
  float height = 2.0f;  // metres, end to end including both caps
  int direction = 1;    // the capsule's axis: 0 x, 1 y, 2 z
  bool BuildShape(BuiltShape& out, Vec3 scale) const override;
};

}  // namespace sky
