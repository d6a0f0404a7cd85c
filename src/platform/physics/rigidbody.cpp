/*
 * Carries out a body component's calls on its Bullet body, and falls back on the component's own
 * fields when there is none. Enabling and disabling add and remove the body through the current
 * world, whose record is reached by rec_. Reads go through Body, while changes go through Pushed,
 * which also wakes the body. Teleports write the transform first and then Bullet, and moves of a
 * kinematic body are left in the record for the next step. Forces do nothing on a kinematic body
 * or without a body.
 */
#include "platform/physics/bullet_internal.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

SKY_REGISTER(Rigidbody) {
  // The numbers must match the order of the enum's members, which have no explicit values.
  RegisterEnum<RigidbodyInterpolation>({{"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2}});
  // Limits past which Bullet's step is no longer a number (or a body no
  // longer moves at all): kilograms, per second, metres from the origin.
  t.Field("mass", &Rigidbody::mass).Limit(1e-3, 1e7);
  t.Field("drag", &Rigidbody::drag).Limit(0, 1e4);
  t.Field("angularDrag", &Rigidbody::angularDrag).Limit(0, 1e4);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("interpolation", &Rigidbody::interpolation);
  t.Field("centerOfMass", &Rigidbody::centerOfMass).Limit(-1e3, 1e3);
  t.Field("constraints", &Rigidbody::constraints);
}

namespace {
// The body ready to use now, or null when there is no world.
btRigidBody* Body(const Rigidbody* rb) { return physics_internal::BulletBody(const_cast<Rigidbody*>(rb)); }
// The same, for a change from game code: a sleeping body wakes to it.
btRigidBody* Pushed(Rigidbody* rb) {
  btRigidBody* b = Body(rb);
  // Plain activate() leaves static and kinematic bodies alone in Bullet; for others it also
  // restarts the countdown to sleep.
  if (b) b->activate();
  return b;
}
}  // namespace

Rigidbody::~Rigidbody() {
  // The record belongs to the world, so it is handed back there, and only if this component still
  // has one.
  if (PhysicsWorld* w = PhysicsWorld::current(); w && rec_) w->impl().RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddBody(this);
}
void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().RemoveBody(this);
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = Body(this);
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(Vec3 v) {
  SKY_FAIL_IF(!math::IsFinite(v), , "'", gameObject()->name, "': velocity is not finite");
  // Stored before the body is looked up, so the value is kept even when there is no world to take
  // it.
  velocity_ = v;
  if (btRigidBody* b = Pushed(this); b && !isKinematic) b->setLinearVelocity(ToBt(v));
}
Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Body(this);
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
  SKY_FAIL_IF(!math::IsFinite(w), , "'", gameObject()->name, "': angular velocity is not finite");
  angularVelocity_ = w;
  if (btRigidBody* b = Pushed(this); b && !isKinematic) b->setAngularVelocity(ToBt(w));
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Body(this)) return FromBt(b->getCenterOfMassPosition());
  return transform()->TransformPoint(centerOfMass);
}
Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  btRigidBody* b = Body(this);
  // Same rule as Bullet's: v + w x r. With v = (1,0,0), w = (0,0,2) and a point 3 m along x from
  // the centre of mass, the result is (1,6,0).
  if (!b) return velocity_ + glm::cross(angularVelocity_, p - worldCenterOfMass());
  // Despite its name, the Bullet call takes an offset from the centre of mass in world axes, so no
  // rotation is undone here.
  return FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Body(this);
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

Vec3 Rigidbody::position() const { return transform()->position(); }
Quat Rigidbody::rotation() const { return transform()->rotation(); }

// Teleports go through the transform: the world notices its new version and
// places the body there before the next step (and before any query).
void Rigidbody::SetPosition(Vec3 p) {
  SKY_FAIL_IF(!math::IsFinite(p), , "'", gameObject()->name, "': position is not finite");
  transform()->SetPosition(p);
  if (btRigidBody* b = Pushed(this)) {
    btTransform x = b->getWorldTransform();
    // Bullet's origin is the centre of mass, not the object's. With p = (5,0,0), an offset of
    // (0,1,0) and a quarter turn about z, the offset becomes (-1,0,0) and the origin (4,0,0).
    x.setOrigin(ToBt(p + rotation() * rec_->comOffset));
    b->setWorldTransform(x);
    // Bullet keeps a second pose for interpolation, which would otherwise still hold the place
    // before the teleport.
    b->setInterpolationWorldTransform(x);
    // Must follow the transform write, so that the version recorded is the one this teleport
    // produced.
    rec_->version = transform()->version();
  }
}
void Rigidbody::SetRotation(Quat q) {
  SKY_FAIL_IF(!math::IsFinite(q), , "'", gameObject()->name, "': rotation is not finite");
  transform()->SetRotation(q);
  if (btRigidBody* b = Pushed(this)) {
    // The centre of mass swings round the object's origin, so a turn moves Bullet's origin too.
    btTransform x(ToBt(q), ToBt(position() + q * rec_->comOffset));
    b->setWorldTransform(x);
    b->setInterpolationWorldTransform(x);
    rec_->version = transform()->version();
  }
}
void Rigidbody::MovePosition(Vec3 p) {
  SKY_FAIL_IF(!math::IsFinite(p), , "'", gameObject()->name, "': position is not finite");
  // Without a record there is nowhere to keep a target, so even a kinematic body is placed at
  // once.
  if (!isKinematic || !rec_) return SetPosition(p);
  // Position and rotation have separate flags, so either can be asked for alone; a later call
  // replaces the target.
  rec_->hasMoveP = true;
  rec_->moveP = p;
}
void Rigidbody::MoveRotation(Quat q) {
  SKY_FAIL_IF(!math::IsFinite(q), , "'", gameObject()->name, "': rotation is not finite");
  if (!isKinematic || !rec_) return SetRotation(q);
  rec_->hasMoveR = true;
  rec_->moveR = glm::normalize(q);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  SKY_FAIL_IF(!math::IsFinite(f), , "'", gameObject()->name, "': force is not finite");
  btRigidBody* b = Pushed(this);
  if (!b || isKinematic) return;
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(f * mass)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(f)); break;
    // Bullet divides an impulse by the mass, so multiplying first cancels it: mass 2 and f = 3
    // give an impulse of 6 and a change of 3 m/s.
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(f * mass)); break;
  }
}
void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  SKY_FAIL_IF(!math::IsFinite(t), , "'", gameObject()->name, "': torque is not finite");
  btRigidBody* b = Pushed(this);
  if (!b || isKinematic) return;
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(t)); break;
    // Mass-free modes change the spin directly, whatever the inertia.
    case ForceMode::Acceleration:
      // Setting the spin skips the angular factor that Bullet's torque calls apply, so it is
      // applied here and an axis with factor 0 gains none. With a 0.02 s step, t = 10 adds 0.2
      // rad/s.
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(t * Time::fixedDeltaTime()) * b->getAngularFactor());
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(t) * b->getAngularFactor());
      break;
  }
}
void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  SKY_FAIL_IF(!math::IsFinite(f) || !math::IsFinite(p), , "'", gameObject()->name, "': force or its point is not finite");
  btRigidBody* b = Pushed(this);
  if (!b || isKinematic) return;
  // The lever arm from the centre of mass, in world axes; a push off centre also turns the body.
  btVector3 rel = ToBt(p) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(f * mass), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(f), rel); break;
    // The mass cancels for the linear part only; the spin gained still depends on the inertia,
    // unlike in AddTorque.
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(f * mass), rel); break;
  }
}

}  // namespace sky
