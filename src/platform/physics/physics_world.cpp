// The Bullet world behind the physics components.
//
// Components only record what they want (enable, disable, field values,
// moves); the world applies it to Bullet lazily, before a step or a query, in
// the order the components were enabled. That order, a fixed step and no
// sub-stepping keep runs bit-for-bit repeatable.
#include "platform/physics/bullet_internal.h"

#include <algorithm>
#include <array>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/lifecycle.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

namespace {

PhysicsWorld* g_current = nullptr;

struct Globals {
  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  std::array<uint32_t, 32> masks;  // masks[i] bit j: layers i and j collide
  Globals() { masks.fill(~0u); }
};
// Gravity, the trigger rule of queries and the layer matrix: the running
// engine's (see EngineState).
Globals& G() { return EngineState<Globals>(); }

constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
constexpr int kMaskNotStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// World pose of a collider's shape: its object's pose moved by `center`.
btTransform ColliderPose(const Collider* c) {
  const Transform* t = c->transform();
  Quat q = t->rotation();
  Vec3 p = t->position() + q * (c->center * t->lossyScale());
  return Pose(p, q);
}

BodyRec* OwnerBody(const btCollisionObject* o) {
  if (o->getUserIndex() == static_cast<int>(RecKind::Body)) return static_cast<BodyRec*>(o->getUserPointer());
  auto* r = static_cast<ColliderRec*>(o->getUserPointer());
  return r ? r->body : nullptr;
}

int ObjectLayer(const btCollisionObject* o) {
  if (o->getUserIndex() == static_cast<int>(RecKind::Body)) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    return b && b->rb ? b->rb->gameObject()->layer : 0;
  }
  auto* r = static_cast<ColliderRec*>(o->getUserPointer());
  return r && r->collider ? r->collider->gameObject()->layer : 0;
}

// Pairs objects by group and mask, then by the layer matrix; never a body
// with the triggers riding on it.
struct LayerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    BodyRec* b0 = OwnerBody(o0);
    if (b0 && b0 == OwnerBody(o1)) return false;
    int l0 = ObjectLayer(o0) & 31, l1 = ObjectLayer(o1) & 31;
    return (G().masks[l0] >> l1) & 1u;
  }
};

void SetDrag(Vec3& v, float drag, float dt) {
  if (drag > 0) v *= 1.0f / (1.0f + drag * dt);
}

}  // namespace

// ------------------------------------------------------------------ world

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  w.config = std::make_unique<btDefaultCollisionConfiguration>();
  w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
  w.broadphase = std::make_unique<btDbvtBroadphase>();
  w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                      w.config.get());
  w.filter = std::make_unique<LayerFilter>();
  w.world->getPairCache()->setOverlapFilterCallback(w.filter.get());
  w.world->setGravity(ToBt(G().gravity));
  // Bullet's solver is deterministic for a given insertion order; keep it from
  // reordering constraints at random.
  w.world->getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  // ... and for a given set of bodies, not for the history of how they got
  // there: contacts are solved in the order of the bodies' creation, not in
  // the order the broadphase happened to find them. A body added a few steps
  // sooner or later (a car spawned after a load of whatever frame length) or
  // one that joins and leaves far away then changes nothing for the others.
  w.world->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Static geometry sleeps: Bullet then leaves its bounds alone each step and
  // SyncTransforms refreshes them when an object really moved. A level is
  // mostly static track pieces, so this is most of the per-step bookkeeping.
  w.world->setForceUpdateAllAabbs(false);
  g_current = this;
  // Components enabled before the world existed join it now.
  if (Engine::TryGet()) {
    for (Rigidbody* rb : GameObject::FindObjectsOfType<Rigidbody>())
      if (rb->isActiveAndEnabled() && !rb->rec_) w.AddBody(rb);
    for (Collider* c : GameObject::FindObjectsOfType<Collider>())
      if (c->isActiveAndEnabled() && !c->rec_) w.AddCollider(c);
  }
}

PhysicsWorld::~PhysicsWorld() {
  Impl& w = *impl_;
  for (auto& b : w.bodies) {
    if (b->body) w.world->removeRigidBody(b->body.get());
    if (b->rb) b->rb->rec_ = nullptr;
  }
  for (auto& c : w.colliders) {
    if (c->object) w.world->removeCollisionObject(c->object.get());
    if (c->collider) c->collider->rec_ = nullptr;
  }
  w.colliders.clear();
  w.bodies.clear();
  if (g_current == this) g_current = nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return g_current; }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::Sync() {
  impl_->Flush();
  impl_->SyncTransforms();
}

void PhysicsWorld::BeginFrame() {
  // The frame's game code and steps work on the true poses. A transform that
  // game code moved since it was drawn keeps that move (a teleport).
  for (auto& bp : impl_->bodies) {
    BodyRec* b = bp.get();
    if (!b->drawnVersion) continue;
    if (b->rb->transform()->version() == b->drawnVersion) impl_->RestoreStepPose(b);
    b->drawnVersion = 0;
  }
}

void PhysicsWorld::AfterFixedSteps() {
  float a = Time::stepFraction();
  for (auto& bp : impl_->bodies) {
    BodyRec* b = bp.get();
    Rigidbody* rb = b->rb;
    Transform* t = rb->transform();
    if (rb->interpolation == RigidbodyInterpolation::None || !b->stepped) continue;
    if (t->version() != b->stepVersion) {
      // Moved by game code since its last step: that pose is the one to show
      // until the next step starts from it.
      b->prevP = b->stepP = t->position();
      b->prevR = b->stepR = t->rotation();
      b->stepLocalP = t->localPosition();
      b->stepLocalR = t->localRotation();
      b->stepVersion = t->version();
      continue;
    }
    Vec3 p;
    Quat q;
    if (rb->interpolation == RigidbodyInterpolation::Interpolate) {
      // Between the pose before the last step and the one after it: a frame
      // shows where the body was `a` of a step ago, always on its real path.
      p = glm::mix(b->prevP, b->stepP, a);
      q = math::Slerp(b->prevR, b->stepR, a);
    } else {
      // Extrapolate: on from the last step by its motion, `a` of a step ahead.
      p = b->stepP + (b->stepP - b->prevP) * a;
      q = glm::normalize(math::Slerp(b->prevR, b->stepR, 1.0f + a));
    }
    impl_->ShowPose(b, p, q);
    b->drawnVersion = t->version();
  }
}

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& w = *impl_;
  w.Flush();
  w.lastDt = dt;
  w.PreStep(dt);
  for (auto& b : w.bodies) {
    const Transform* t = b->rb->transform();
    b->prevP = t->position();
    b->prevR = t->rotation();
  }
  // Vehicles act before the step rather than after it (as Bullet's own
  // actions would): their spring impulses are then part of this step's
  // motion, and a parked car reads zero velocity instead of one step of
  // gravity.
  for (auto& b : w.bodies)
    for (btActionInterface* a : b->actions) a->updateAction(w.world.get(), dt);
  // One step of exactly dt: no sub-steps, no interpolation.
  w.world->stepSimulation(dt, 0, dt);
  ++w.steps;
  w.PostStep();
  w.GatherContacts();
}

namespace {
// The other side of a pair as the receiving side sees it.
Collision MakeCollision(const PhysicsWorld::Impl::Pair& pr, bool selfIsB, bool exit) {
  Collision c;
  c.collider = selfIsB ? pr.colliderA : pr.colliderB;
  c.rigidbody = selfIsB ? pr.bodyA : pr.bodyB;
  c.gameObject = c.collider->gameObject();
  c.transform = c.gameObject->transform();
  if (exit) return c;
  c.relativeVelocity = selfIsB ? -pr.relVel : pr.relVel;
  c.contacts = pr.contacts;
  if (selfIsB)
    for (auto& p : c.contacts) {
      p.normal = -p.normal;
      std::swap(p.thisCollider, p.otherCollider);
    }
  return c;
}
}  // namespace

void PhysicsWorld::AfterPhysicsStep() {
  Impl& w = *impl_;
  std::vector<Impl::PendingEvent>& events = w.delivering;
  events.swap(w.events);
  // The world is locked while it delivers: a callback's DestroyImmediate or
  // SetActive(false) waits for the end of the delivery, so nothing the loop
  // below walks is freed under it.
  lifecycle::Delivery locked;
  static constexpr uint32_t kListens[] = {kHasOnTriggerEnter,   kHasOnTriggerStay,   kHasOnTriggerExit,
                                          kHasOnCollisionEnter, kHasOnCollisionStay, kHasOnCollisionExit};
  Collision collision;
  for (auto& e : events) {
    Collider* self = e.self.get();
    Collider* other = e.other.get();
    if (!self || !other) continue;
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0])
      targets[1] = rb->gameObject();
    uint32_t listens = kListens[static_cast<int>(e.kind)];
    bool made = false;
    for (GameObject* g : targets) {
      if (!g || !g->activeInHierarchy()) continue;
      // By index: a callback may add components to the object.
      for (size_t i = 0; i < g->components().size(); ++i) {
        Component* c = g->components()[i].get();
        if (!(c->Type().callbacks & listens) || !c->enabled() || c->state.destroyPending) continue;
        if (!made && !e.pair().trigger) {
          collision = MakeCollision(e.pair(), e.selfIsB, e.kind == Impl::EventKind::CollisionExit);
          made = true;
        }
        switch (e.kind) {
          case Impl::EventKind::TriggerEnter: c->OnTriggerEnter(other); break;
          case Impl::EventKind::TriggerStay: c->OnTriggerStay(other); break;
          case Impl::EventKind::TriggerExit: c->OnTriggerExit(other); break;
          case Impl::EventKind::CollisionEnter: c->OnCollisionEnter(collision); break;
          case Impl::EventKind::CollisionStay: c->OnCollisionStay(collision); break;
          case Impl::EventKind::CollisionExit: c->OnCollisionExit(collision); break;
        }
        if (!e.other) break;  // the other side was destroyed at once
      }
    }
  }
  events.clear();
}

void PhysicsWorld::OnComponentDestroyed(Component* c) {
  if (auto* col = dynamic_cast<Collider*>(c)) impl_->RemoveCollider(col);
  else if (auto* rb = dynamic_cast<Rigidbody*>(c)) impl_->RemoveBody(rb);
}

// ------------------------------------------------------------ registration

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  if (c->rec_) return;
  auto r = std::make_unique<ColliderRec>();
  r->collider = c;
  r->seq = nextSeq++;
  c->rec_ = r.get();
  colliders.push_back(std::move(r));
  pendingWork = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderRec* r = c->rec_;
  if (!r) return;
  Detach(r);
  c->rec_ = nullptr;
  std::erase_if(colliders, [r](const std::unique_ptr<ColliderRec>& p) { return p.get() == r; });
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  if (rb->rec_) return;
  auto b = std::make_unique<BodyRec>();
  b->rb = rb;
  b->seq = nextSeq++;
  rb->rec_ = b.get();
  bodies.push_back(std::move(b));
  // Colliders below the new body stop being static (or part of a body above).
  const Transform* t = rb->transform();
  for (auto& r : colliders)
    if (!r->pending && r->collider->transform()->IsChildOf(t)) Detach(r.get());
  pendingWork = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  BodyRec* b = rb->rec_;
  if (!b) return;
  if (b->body) {
    rb->velocity_ = FromBt(b->body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  for (ColliderRec* r : std::vector<ColliderRec*>(b->parts)) Detach(r);
  for (ColliderRec* r : std::vector<ColliderRec*>(b->triggers)) Detach(r);
  if (b->body) {
    WakeTouching(b->body.get());
    world->removeRigidBody(b->body.get());
  }
  rb->rec_ = nullptr;
  std::erase_if(bodies, [b](const std::unique_ptr<BodyRec>& p) { return p.get() == b; });
  pendingWork = true;
}

void PhysicsWorld::Impl::DropPairsOf(ColliderRec* r) {
  // Copied, not edited: events of the last step may still share the block.
  auto kept = std::make_shared<Pairs>();
  for (const Pair& p : *touching)
    if (p.a != r && p.b != r) kept->push_back(p);
  if (kept->size() != touching->size()) touching = std::move(kept);
}

void PhysicsWorld::Impl::Detach(ColliderRec* r) {
  DropPairsOf(r);
  if (r->object) {
    if (!r->collider->isTrigger) WakeTouching(r->object.get());
    world->removeCollisionObject(r->object.get());
    r->object.reset();
  }
  if (BodyRec* b = r->body) {
    if (r->kind == RecKind::Body) {
      std::erase(b->parts, r);
      b->dirty = true;
    } else {
      std::erase(b->triggers, r);
    }
  }
  r->body = nullptr;
  r->childIndex = -1;
  r->pending = true;
  pendingWork = true;
}

// Places a pending collider: part of the nearest body above it, a trigger, or
// static geometry.
void PhysicsWorld::Impl::Place(ColliderRec* r) {
  r->pending = false;
  Collider* c = r->collider;
  BodyRec* body = nullptr;
  for (GameObject* g = c->gameObject(); g && !body; g = g->parent())
    for (Rigidbody* rb : g->GetComponents<Rigidbody>())
      if (rb->rec_) {
        body = rb->rec_;
        break;
      }
  r->shape = BuiltShape{};
  if (!c->BuildShape(r->shape, c->transform()->lossyScale()) || !r->shape.shape) {
    r->shape = BuiltShape{};
    return;  // BuildShape named the problem; the collider stays inert
  }
  r->body = body;
  r->version = c->transform()->version();
  if (body && !c->isTrigger) {
    r->kind = RecKind::Body;
    body->parts.push_back(r);
    body->dirty = true;
    return;
  }
  r->kind = c->isTrigger ? RecKind::Trigger : RecKind::Static;
  r->object = std::make_unique<btCollisionObject>();
  r->object->setCollisionShape(r->shape.shape.get());
  r->object->setUserPointer(r);
  r->object->setUserIndex(static_cast<int>(r->kind));
  r->object->setFriction(c->friction);
  r->object->setRestitution(c->bounciness);
  r->object->setWorldTransform(ColliderPose(c));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (c->isTrigger && body) flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r->object->setCollisionFlags(flags);
  if (!body) r->object->forceActivationState(ISLAND_SLEEPING);
  if (body) {
    body->triggers.push_back(r);
    world->addCollisionObject(r->object.get(), kGroupDynamic, kMaskAll);
  } else {
    world->addCollisionObject(r->object.get(), kGroupStatic, kMaskNotStatic);
  }
}

btTransform PhysicsWorld::Impl::BodyFrame(const BodyRec* b) const {
  const Transform* t = b->rb->transform();
  Quat q = t->rotation();
  return Pose(t->position() + q * b->comOffset, q);
}

void PhysicsWorld::Impl::Rebuild(BodyRec* b) {
  Rigidbody* rb = b->rb;
  Vec3 v = rb->velocity_, w = rb->angularVelocity_;
  if (b->body) {
    v = FromBt(b->body->getLinearVelocity());
    w = FromBt(b->body->getAngularVelocity());
    b->actions.clear();
    world->removeRigidBody(b->body.get());
    b->body.reset();
  }
  std::sort(b->parts.begin(), b->parts.end(), [](auto* x, auto* y) { return x->seq < y->seq; });
  const Transform* t = rb->transform();
  b->com = rb->centerOfMass;
  b->comOffset = rb->centerOfMass * t->lossyScale();
  btTransform frame = BodyFrame(b);
  btTransform inv = frame.inverse();
  b->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->parts.size()));
  bool concave = false;
  for (size_t i = 0; i < b->parts.size(); ++i) {
    ColliderRec* r = b->parts[i];
    r->childIndex = static_cast<int>(i);
    r->version = r->collider->transform()->version();
    b->compound->addChildShape(inv * ColliderPose(r->collider), r->shape.shape.get());
    concave = concave || r->collider->isConcave();
  }
  btCollisionShape* shape = b->compound.get();
  if (b->parts.empty()) {
    if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b->placeholder.get();
  }
  bool kinematic = rb->isKinematic;
  if (concave && !kinematic)
    log::Warn(rb->gameObject()->name, ": a moving rigid body has a concave mesh collider; "
                                         "it collides only with convex shapes (set MeshCollider.convex)");
  float mass = kinematic ? 0.0f : std::max(rb->mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    if (b->parts.empty()) b->placeholder->calculateLocalInertia(mass, inertia);
    else b->compound->calculateLocalInertia(mass, inertia);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = frame;
  if (!b->parts.empty()) {
    info.m_friction = b->parts[0]->collider->friction;
    info.m_restitution = b->parts[0]->collider->bounciness;
  }
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(b);
  b->body->setUserIndex(static_cast<int>(RecKind::Body));
  b->body->forceActivationState(NeverSleeps(b, kinematic) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  int flags = b->body->getCollisionFlags();
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b->body->setCollisionFlags(flags);
  if (!rb->useGravity) b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int c = rb->constraints;
  b->body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  b->body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
  if (b->parts.empty()) world->addRigidBody(b->body.get(), kGroupDynamic, 0);
  else if (kinematic) world->addRigidBody(b->body.get(), kGroupStatic, kMaskNotStatic);
  else world->addRigidBody(b->body.get(), kGroupDynamic, kMaskAll);
  if (!rb->useGravity) b->body->setGravity(btVector3(0, 0, 0));
  if (!kinematic) {
    b->body->setLinearVelocity(ToBt(v));
    b->body->setAngularVelocity(ToBt(w));
  }
  b->mass = rb->mass;
  b->kinematic = kinematic;
  b->gravity = rb->useGravity;
  b->constraints = rb->constraints;
  b->version = t->version();
  b->dirty = false;
  ++b->builds;
}

// Field changes that keep the Bullet body (so vehicles stay attached).
void PhysicsWorld::Impl::ApplyFields(BodyRec* b) {
  Rigidbody* rb = b->rb;
  if (rb->centerOfMass != b->com) {
    Rebuild(b);
    return;
  }
  if (rb->mass == b->mass && rb->isKinematic == b->kinematic && rb->useGravity == b->gravity &&
      rb->constraints == b->constraints)
    return;
  btRigidBody* body = b->body.get();
  bool kinematic = rb->isKinematic;
  world->removeRigidBody(body);
  float mass = kinematic ? 0.0f : std::max(rb->mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
  body->setMassProps(mass, inertia);
  body->updateInertiaTensor();
  int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body->setCollisionFlags(flags);
  if (kinematic != b->kinematic) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    btTransform frame = BodyFrame(b);
    body->setWorldTransform(frame);
    body->setInterpolationWorldTransform(frame);
  }
  if (rb->useGravity) body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int c = rb->constraints;
  body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
  if (b->parts.empty()) world->addRigidBody(body, kGroupDynamic, 0);
  else if (kinematic) world->addRigidBody(body, kGroupStatic, kMaskNotStatic);
  else world->addRigidBody(body, kGroupDynamic, kMaskAll);
  body->setGravity(rb->useGravity ? world->getGravity() : btVector3(0, 0, 0));
  body->forceActivationState(NeverSleeps(b, kinematic) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body->setDeactivationTime(0);
  b->mass = rb->mass;
  b->kinematic = kinematic;
  b->gravity = rb->useGravity;
  b->constraints = rb->constraints;
}

// Every change that leaves a body dirty or a collider pending also sets
// pendingWork, so the common case is one test.
void PhysicsWorld::Impl::Flush() {
  if (!pendingWork) return;
  pendingWork = false;
  for (size_t i = 0; i < colliders.size(); ++i)
    if (colliders[i]->pending) Place(colliders[i].get());
  for (auto& b : bodies)
    if (b->dirty || !b->body) Rebuild(b.get());
}

// A moving body at rest falls asleep (Bullet's rule: slow for two seconds),
// and a sleeping body costs nothing a step: props standing on the track
// would otherwise be solved against it every step of a level. Contacts with
// an awake body, a push from game code or a move of what it rests on wake it
// (see Wake and WakeTouching). A kinematic body stays awake to wake what it
// carries; a body that drives a vehicle, for the vehicle.
bool PhysicsWorld::Impl::NeverSleeps(const BodyRec* b, bool kinematic) { return kinematic || !b->actions.empty(); }

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* o) {
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : m->getBody1() == o ? m->getBody0() : nullptr;
    if (other) const_cast<btCollisionObject*>(other)->activate();
  }
}

void PhysicsWorld::Impl::WakeAll() {
  for (auto& b : bodies)
    if (b->body) b->body->activate();
}

// ------------------------------------------------------------------ stepping

// A moving body whose own pose under its parent is the one its last step
// left, below a kinematic body: what moved it since is that kinematic body.
bool PhysicsWorld::Impl::CarriedByKinematicParent(const BodyRec* b) const {
  const Transform* t = b->rb->transform();
  if (!b->stepped || !t->parent()) return false;
  if (t->localPosition() != b->stepLocalP || t->localRotation() != b->stepLocalR) return false;
  for (const Transform* p = t->parent(); p; p = p->parent())
    for (const auto& other : bodies)
      if (other->rb->transform() == p && other->kinematic && other->body) return true;
  return false;
}

// Transforms moved by game code since the last look: bodies, parts and
// static colliders follow. Run before each step and each query.
void PhysicsWorld::Impl::SyncTransforms() {
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    btRigidBody* body = b->body.get();
    const Transform* t = b->rb->transform();
    if (t->version() != b->version) {
      btTransform target = BodyFrame(b);
      if (b->kinematic) {
        btTransform from = body->getWorldTransform();
        float jump = (target.getOrigin() - from.getOrigin()).length();
        float turn = from.getRotation().angleShortestPath(target.getRotation());
        body->setWorldTransform(target);
        // Small moves carry their velocity into the step (a platform moved by
        // a script carries the car on it); a big jump is a teleport.
        if (jump > 2.0f || turn > 0.8f) body->setInterpolationWorldTransform(target);
      } else if (CarriedByKinematicParent(b)) {
        // Only a kinematic body above it moved (a turning ramp the car is
        // parented to while it is on): the physics carries it through its
        // contact with that body's velocity, so the transform goes back to
        // where the body is instead of moving the body twice.
        const btTransform& x = body->getWorldTransform();
        Quat q = glm::normalize(FromBt(x.getRotation()));
        b->rb->transform()->SetPositionAndRotation(FromBt(x.getOrigin()) - q * b->comOffset, q);
        for (ColliderRec* r : b->parts) r->version = r->collider->transform()->version();
        for (ColliderRec* r : b->triggers) r->version = r->collider->transform()->version();
        b->version = t->version();
        continue;
      } else {
        body->setWorldTransform(target);
        body->setInterpolationWorldTransform(target);
        body->activate();
      }
      world->updateSingleAabb(body);
      b->version = t->version();
    }
    // Parts moved relative to the body: refresh the compound's child poses.
    bool moved = false;
    for (ColliderRec* r : b->parts) moved = moved || r->collider->transform()->version() != r->version;
    if (moved) {
      btTransform inv = BodyFrame(b).inverse();
      for (ColliderRec* r : b->parts) {
        b->compound->updateChildTransform(r->childIndex, inv * ColliderPose(r->collider), false);
        r->version = r->collider->transform()->version();
      }
      b->compound->recalculateLocalAabb();
      body->activate();
      world->updateSingleAabb(body);
    }
    for (ColliderRec* r : b->triggers) {
      uint64_t v = r->collider->transform()->version();
      if (v == r->version) continue;
      r->version = v;
      r->object->setWorldTransform(ColliderPose(r->collider));
      world->updateSingleAabb(r->object.get());
    }
  }
  for (auto& r : colliders) {
    if (!r->object || r->body) continue;
    uint64_t v = r->collider->transform()->version();
    if (v == r->version) continue;
    r->version = v;
    // Whatever sleeps on it must notice that it moved.
    if (!r->collider->isTrigger) WakeTouching(r->object.get());
    r->object->setWorldTransform(ColliderPose(r->collider));
    world->updateSingleAabb(r->object.get());
  }
}

void PhysicsWorld::Impl::PreStep(float dt) {
  for (auto& bp : bodies) ApplyFields(bp.get());
  SyncTransforms();
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    const Transform* t = rb->transform();
    if (b->kinematic) {
      if (b->hasMoveP || b->hasMoveR) {
        Vec3 p = b->hasMoveP ? b->moveP : t->position();
        Quat q = b->hasMoveR ? b->moveR : t->rotation();
        // Bullet derives the kinematic velocity from this move.
        body->setWorldTransform(Pose(p + q * b->comOffset, q));
      }
      // The same velocity, known already to the vehicles that act before
      // the step (a wheel on a turning deck grips its moving surface).
      btVector3 v, w;
      btTransformUtil::calculateVelocity(body->getInterpolationWorldTransform(), body->getWorldTransform(), dt, v, w);
      body->setLinearVelocity(v);
      body->setAngularVelocity(w);
    } else if (rb->drag > 0 || rb->angularDrag > 0) {
      Vec3 v = FromBt(body->getLinearVelocity()), w = FromBt(body->getAngularVelocity());
      SetDrag(v, rb->drag, dt);
      SetDrag(w, rb->angularDrag, dt);
      body->setLinearVelocity(ToBt(v));
      body->setAngularVelocity(ToBt(w));
    }
  }
}

void PhysicsWorld::Impl::PostStep() {
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    Transform* t = b->rb->transform();
    if (!b->kinematic) {
      const btTransform& x = b->body->getWorldTransform();
      Quat q = glm::normalize(FromBt(x.getRotation()));
      t->SetPositionAndRotation(FromBt(x.getOrigin()) - q * b->comOffset, q);
    } else if (b->hasMoveP || b->hasMoveR) {
      t->SetPositionAndRotation(b->hasMoveP ? b->moveP : t->position(), b->hasMoveR ? b->moveR : t->rotation());
      b->hasMoveP = b->hasMoveR = false;
    }
    b->version = t->version();
    b->stepP = t->position();
    b->stepR = t->rotation();
    b->stepLocalP = t->localPosition();
    b->stepLocalR = t->localRotation();
    b->stepVersion = t->version();
    b->stepped = true;
    for (ColliderRec* r : b->parts) r->version = r->collider->transform()->version();
    // Triggers riding on the body go where it went.
    for (ColliderRec* r : b->triggers) {
      r->object->setWorldTransform(ColliderPose(r->collider));
      r->version = r->collider->transform()->version();
    }
  }
}

void PhysicsWorld::Impl::RestoreStepPose(BodyRec* b) {
  Transform* t = b->rb->transform();
  t->RestoreLocalPose(b->stepLocalP, b->stepLocalR);
  b->version = t->version();
  b->stepVersion = t->version();
  for (ColliderRec* r : b->parts) r->version = r->collider->transform()->version();
  for (ColliderRec* r : b->triggers) r->version = r->collider->transform()->version();
}

void PhysicsWorld::Impl::ShowPose(BodyRec* b, Vec3 p, Quat q) {
  Transform* t = b->rb->transform();
  t->SetPositionAndRotation(p, q);
  b->version = t->version();
  // Its parts and riding triggers moved with it, relative to it not at all.
  for (ColliderRec* r : b->parts) r->version = r->collider->transform()->version();
  for (ColliderRec* r : b->triggers) r->version = r->collider->transform()->version();
}

ColliderRec* PhysicsWorld::Impl::PartAt(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == static_cast<int>(RecKind::Body)) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (!b || b->parts.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(b->parts.size())) return b->parts[childIndex];
    return b->parts.size() == 1 ? b->parts[0] : nullptr;
  }
  return static_cast<ColliderRec*>(o->getUserPointer());
}

void PhysicsWorld::Impl::GatherContacts() {
  auto nowBlock = std::make_shared<Pairs>();
  Pairs& now = *nowBlock;
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      ColliderRec* c0 = PartAt(o0, p.m_index0);
      ColliderRec* c1 = PartAt(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trigger = c0->collider->isTrigger || c1->collider->isTrigger;
      // Bullet keeps points up to its breaking distance; a trigger counts only
      // a real overlap, a collision a touch within 1 cm.
      if (p.getDistance() >= (trigger ? 0.0f : 0.01f)) continue;
      bool swap = c1->seq < c0->seq;
      ColliderRec* a = swap ? c1 : c0;
      ColliderRec* b = swap ? c0 : c1;
      std::pair<uint64_t, uint64_t> key{a->seq, b->seq};
      // A pair's points mostly come together (one manifold); look back first.
      Pair* pr = nullptr;
      for (size_t k = now.size(); k-- > 0 && !pr;)
        if (now[k].key == key) pr = &now[k];
      bool fresh = !pr;
      if (fresh) {
        auto body = [](ColliderRec* r) { return r->body ? r->body->rb : nullptr; };
        pr = &now.emplace_back(Pair{key, a, b, a->collider, b->collider, body(a), body(b), trigger, {}, Vec3(0.0f)});
      }
      if (trigger) continue;
      ContactPoint cp;
      // m_normalWorldOnB points from body1 towards body0.
      Vec3 normal = FromBt(p.m_normalWorldOnB);
      cp.point = FromBt(swap ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
      cp.normal = swap ? -normal : normal;
      cp.separation = p.getDistance();
      cp.thisCollider = a->collider;
      cp.otherCollider = b->collider;
      if (fresh) {
        const btRigidBody* ra = btRigidBody::upcast(swap ? o1 : o0);
        const btRigidBody* rb = btRigidBody::upcast(swap ? o0 : o1);
        btVector3 pt = ToBt(cp.point);
        btVector3 va = ra ? ra->getVelocityInLocalPoint(pt - ra->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        btVector3 vb = rb ? rb->getVelocityInLocalPoint(pt - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        pr->relVel = FromBt(va - vb);
        pr->contacts.reserve(points - j);
      }
      pr->contacts.push_back(cp);
    }
  }
  // Events go out in key order, whatever order Bullet found the pairs in.
  std::sort(now.begin(), now.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });

  auto emit = [&](const std::shared_ptr<Pairs>& block, uint32_t i, bool enter, bool exit) {
    const Pair& pr = (*block)[i];
    EventKind k;
    if (pr.trigger) k = enter ? EventKind::TriggerEnter : exit ? EventKind::TriggerExit : EventKind::TriggerStay;
    else k = enter ? EventKind::CollisionEnter : exit ? EventKind::CollisionExit : EventKind::CollisionStay;
    events.push_back(PendingEvent{k, pr.colliderA, pr.colliderB, block, i, false});
    events.push_back(PendingEvent{k, pr.colliderB, pr.colliderA, block, i, true});
  };
  // Both lists are in key order: one walk finds who came, stayed and went.
  const Pairs& before = *touching;
  size_t o = 0;
  for (uint32_t i = 0; i < now.size(); ++i) {
    while (o < before.size() && before[o].key < now[i].key) ++o;
    emit(nowBlock, i, !(o < before.size() && before[o].key == now[i].key), false);
  }
  for (size_t i = 0, k = 0; i < before.size(); ++i) {
    while (k < now.size() && now[k].key < before[i].key) ++k;
    if (!(k < now.size() && now[k].key == before[i].key)) emit(touching, static_cast<uint32_t>(i), false, true);
  }
  touching = std::move(nowBlock);
}

// ------------------------------------------------------------------ queries

namespace {

struct RayCollector : btCollisionWorld::RayResultCallback {
  btVector3 from, to;
  int layerMask;
  bool hitTriggers;
  bool all;
  const PhysicsWorld::Impl* w;
  std::vector<RaycastHit> hits;

  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!IsSolid(o)) return true;
    btScalar fraction = all ? btScalar(1) : m_closestHitFraction;
    btVector3 normal;
    if (RayToSolid(o, from, to, fraction, normal)) {
      btCollisionWorld::LocalRayResult r(o, nullptr, normal, fraction);
      const_cast<RayCollector*>(this)->addSingleResult(r, true);
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* rec = w->PartAt(r.m_collisionObject, child);
    if (!rec) return m_closestHitFraction;
    Collider* c = rec->collider;
    if (c->isTrigger && !hitTriggers) return m_closestHitFraction;
    if (!((layerMask >> (c->gameObject()->layer & 31)) & 1)) return m_closestHitFraction;
    RaycastHit h;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = FromBt(n.normalized());
    h.point = FromBt(from.lerp(to, r.m_hitFraction));
    h.distance = (to - from).length() * r.m_hitFraction;
    h.collider = c;
    h.rigidbody = rec->body && rec->kind == RecKind::Body ? rec->body->rb : nullptr;
    if (!h.rigidbody) h.rigidbody = c->attachedRigidbody();
    h.gameObject = c->gameObject();
    h.transform = h.gameObject->transform();
    m_collisionObject = r.m_collisionObject;
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    hits.assign(1, h);
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

std::vector<RaycastHit> Cast(Vec3 origin, Vec3 dir, float maxDistance, int mask, QueryTriggerInteraction q,
                             bool all) {
  PhysicsWorld* pw = PhysicsWorld::current();
  if (!pw) return {};
  float len = glm::length(dir);
  if (!(len > 0)) return {};
  pw->Sync();
  float dist = std::isfinite(maxDistance) ? maxDistance : 1.0e5f;
  RayCollector cb;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir / len * dist);
  cb.layerMask = mask;
  cb.hitTriggers = q == QueryTriggerInteraction::Collide ||
                   (q == QueryTriggerInteraction::UseGlobal && G().queriesHitTriggers);
  cb.all = all;
  cb.w = &pw->impl();
  pw->impl().world->rayTest(cb.from, cb.to, cb);
  std::stable_sort(cb.hits.begin(), cb.hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return cb.hits;
}

}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  auto hits = Cast(origin, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return false;
  hit = hits[0];
  return true;
}
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction t) {
  return !Cast(origin, direction, maxDistance, layerMask, t, false).empty();
}
std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  return Cast(origin, direction, maxDistance, layerMask, triggers, true);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::Error("Physics.IgnoreLayerCollision: layers must lie in 0..31 (got ", a, ", ", b, ")");
    return;
  }
  // A sleeping body skips its pairs: it must look again under the new rule.
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().WakeAll();
  auto set = [&](int i, int j) {
    if (ignore) G().masks[i] &= ~(1u << j);
    else G().masks[i] |= 1u << j;
  };
  set(a, b);
  set(b, a);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !((G().masks[a] >> b) & 1u);
}
int Physics::CollisionMaskOf(int layer) { return static_cast<int>(G().masks[layer & 31]); }
Vec3 Physics::gravity() { return G().gravity; }
void Physics::SetGravity(Vec3 g) {
  G().gravity = g;
  if (PhysicsWorld* w = PhysicsWorld::current()) {
    w->impl().WakeAll();
    w->impl().world->setGravity(ToBt(g));
    for (auto& b : w->impl().bodies)
      if (b->body && !b->rb->useGravity) b->body->setGravity(btVector3(0, 0, 0));
  }
}
bool Physics::queriesHitTriggers() { return G().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { G().queriesHitTriggers = hit; }

// ------------------------------------------------------------------ internals

namespace physics_internal {
btRigidBody* BulletBody(Rigidbody* rb) {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w || !rb || !rb->rec_) return nullptr;
  // Structure only: reading or pushing a body needs it to exist, not every
  // moved transform in the world to be applied.
  w->impl().Flush();
  return rb->rec_->body.get();
}
uint32_t BodyBuilds(const Rigidbody* rb) { return rb && rb->rec_ ? rb->rec_->builds : 0; }
bool SteppedPose(const Rigidbody* rb, Vec3& p, Quat& q) {
  if (!rb || !rb->rec_ || !rb->rec_->stepped) return false;
  // Untouched since the step: the transform is that pose.
  if (rb->transform()->version() == rb->rec_->stepVersion) return false;
  p = rb->rec_->stepP;
  q = rb->rec_->stepR;
  return true;
}
btDiscreteDynamicsWorld* BulletWorld() {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->impl().world.get() : nullptr;
}
Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) return nullptr;
  ColliderRec* r = w->impl().PartAt(o, childIndex);
  return r ? r->collider : nullptr;
}
bool IsTrigger(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
int LayerOf(const btCollisionObject* o, int) { return ObjectLayer(o); }
void AttachAction(Rigidbody* rb, btActionInterface* action) {
  btRigidBody* body = BulletBody(rb);
  if (!body) return;
  rb->rec_->actions.push_back(action);
  body->forceActivationState(DISABLE_DEACTIVATION);
}
void DetachAction(Rigidbody* rb, btActionInterface* action) {
  if (!rb || !rb->rec_) return;
  auto& list = rb->rec_->actions;
  if (std::find(list.begin(), list.end(), action) == list.end()) return;
  std::erase(list, action);
  BodyRec* b = rb->rec_;
  if (b->body && !PhysicsWorld::Impl::NeverSleeps(b, b->kinematic)) {
    b->body->forceActivationState(ACTIVE_TAG);
    b->body->setDeactivationTime(0);
  }
}
}  // namespace physics_internal

}  // namespace sky
