/*
 * Turns a radius, height and axis into a Bullet capsule, replacing an invalid axis or radius with
 * a logged default.
 */
#include "platform/physics/capsule_collider.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_internal.h"

namespace sky {

SKY_REGISTER(CapsuleCollider) {
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::BuildShape(BuiltShape& out, Vec3 scale) const {
  int axis = direction;
  if (axis < 0 || axis > 2) {
    log::Error(gameObject()->name, ": CapsuleCollider.direction must be 0, 1 or 2; using 1 (y)");
    axis = 1;
  }
  Vec3 s = glm::abs(scale);
  float along = s[axis];
  // The cross-section must stay round, so the larger of the two cross-axis scales wins: axis 1
  // with scale (1, 2, 3) takes 2 for the height and 3 for the radius.
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float r = radius * across;
  float h = height * along;
  if (!(r > 0)) {
    log::Error(gameObject()->name, ": CapsuleCollider.radius must be positive; using 0.5 m");
    r = 0.5f;
  }
  // A capsule shorter than its two caps is a sphere.
  float cylinder = std::max(0.0f, h - 2 * r);
  // Bullet's capsule height leaves out the caps: the default fields at scale 1 pass 2 - 2 * 0.5 =
  // 1.
  if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
  else if (axis == 2) out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
  else out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
  return true;
}

}  // namespace sky
