/*
 * Gives the physics world a box shape from an edge-length field, scaled by the object and halved
 * because Bullet boxes take half extents.
 */
#include "platform/physics/box_collider.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_internal.h"

namespace sky {

SKY_REGISTER(BoxCollider) { t.Field("size", &BoxCollider::size); }

bool BoxCollider::BuildShape(BuiltShape& out, Vec3 scale) const {
  Vec3 half = glm::abs(size * scale) * 0.5f;
  if (!(half.x > 0 && half.y > 0 && half.z > 0)) {
    log::Error(gameObject()->name, ": BoxCollider.size must be positive on every axis; using 1 m");
    // Raises only the axes below 0.5: size (4, 0, 2) at scale 1 gives (2, 0, 1), then (2, 0.5, 1).
    half = glm::max(half, Vec3(0.5f));
  }
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet's margin sits inside the box: keep it small against thin boxes.
  box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  out.shape = std::move(box);
  return true;
}

}  // namespace sky
