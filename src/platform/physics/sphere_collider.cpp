/*
 * Builds a Bullet sphere from the radius and the object's scale; a sphere cannot stretch, so one
 * factor serves all axes.
 */
#include "platform/physics/sphere_collider.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_internal.h"

namespace sky {

SKY_REGISTER(SphereCollider) { t.Field("radius", &SphereCollider::radius); }

bool SphereCollider::BuildShape(BuiltShape& out, Vec3 scale) const {
  float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  float r = radius * s;
  // Written as a negation so that NaN also takes the fallback, which is not scaled.
  if (!(r > 0)) {
    log::Error(gameObject()->name, ": SphereCollider.radius must be positive; using 0.5 m");
    r = 0.5f;
  }
  out.shape = std::make_unique<btSphereShape>(r);
  return true;
}

}  // namespace sky
