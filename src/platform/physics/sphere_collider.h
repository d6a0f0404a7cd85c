#pragma once

#include "platform/physics/collider.h"

namespace sky {

class SphereCollider : public Collider {
  SKY_COMPONENT(SphereCollider, Collider)
 public:
  float radius = 0.5f;  // metres, scaled by the largest axis of the object's scale
  bool BuildShape(BuiltShape& out, Vec3 scale) const override;
};

}  // namespace sky
