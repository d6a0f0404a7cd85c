#pragma once

#include "platform/physics/collider.h"

namespace sky {

class BoxCollider : public Collider {
  SKY_COMPONENT(BoxCollider, Collider)
 public:
  Vec3 size{1.0f};  // metres, edge lengths before the object's scale
  bool BuildShape(BuiltShape& out, Vec3 scale) const override;
};

}  // namespace sky
