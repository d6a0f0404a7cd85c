/*
 * Links collider components to the current physics world's records. Enabling only registers a
 * record; the shape and its role as body part, trigger or static geometry follow when the world
 * flushes pending work. Without a world, enabling and disabling do nothing here.
 */
#include "platform/physics/bullet_internal.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"

namespace sky {

SKY_REGISTER(Collider) {
  t.Field("isTrigger", &Collider::isTrigger);
  t.Field("friction", &Collider::friction);
  t.Field("bounciness", &Collider::bounciness);
  t.Field("center", &Collider::center);
}

Collider::~Collider() {
  if (PhysicsWorld* w = PhysicsWorld::current(); w && rec_) w->impl().RemoveCollider(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddCollider(this);
}
void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().RemoveCollider(this);
}

bool Collider::BuildShape(BuiltShape&, Vec3) const { return false; }

void Collider::Refresh() {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w || !rec_) return;
  // Detaching drops the touching pairs without exit events and marks the record pending, so the
  // next flush calls BuildShape again.
  w->impl().Detach(rec_);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (rec_ && rec_->body) return rec_->body->rb;
  // Placed without a body: static, a free trigger, or inert after a failed build.
  if (rec_ && !rec_->pending) return nullptr;
  // Not placed yet: the body it will join.
  for (GameObject* g = gameObject(); g; g = g->parent())
    for (Rigidbody* rb : g->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

bool Collider::GetWorldBounds(Vec3& min, Vec3& max) const {
  if (!rec_ || !rec_->shape.shape) return false;
  PhysicsWorld::current()->Sync();
  // The offset is scaled, then rotated: center (0, 1, 0) at scale 2 lies 2 m along the object's
  // own y axis.
  btTransform pose(ToBt(transform()->rotation()),
                   ToBt(transform()->position() + transform()->rotation() * (center * transform()->lossyScale())));
  btVector3 lo, hi;
  rec_->shape.shape->getAabb(pose, lo, hi);
  min = FromBt(lo);
  max = FromBt(hi);
  return true;
}

}  // namespace sky
