// Inside the physics module (and the vehicle package built on it): the Bullet
// side of the world. Nothing else includes this header.
#pragma once

#pragma GCC system_header  // Bullet's own headers are not warning-free
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace sky {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BuiltShape {
  std::unique_ptr<btStridingMeshInterface> mesh;  // triangle storage of a mesh shape (outlives it)
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // children of a compound `shape` (outlive it)
};

// Static solids (BuildSolidShape in solid_shape.h) answer rays exactly:
// Bullet finds a ray's hit on a convex shape by iterating to within a share
// of the shape's size, and a wheel over a 600 m deck would stand centimetres
// off it. True with the hit's fraction (below `fraction`, which it lowers) and
// world normal when `o` is such a solid and the ray meets it; false for
// anything else, which Bullet's own test then handles.
constexpr int kSolidShapeTag = 0x501d;
bool RayToSolid(const btCollisionObject* o, const btVector3& from, const btVector3& to, btScalar& fraction,
                btVector3& normal);
inline bool IsSolid(const btCollisionObject* o) {
  const btCollisionShape* s = o->getCollisionShape();
  return s && s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && s->getUserIndex() == kSolidShapeTag;
}

// What a btCollisionObject's user pointer leads to.
enum class RecKind { Body, Static, Trigger };

struct BodyRec;

struct ColliderRec {
  Collider* collider = nullptr;
  uint64_t seq = 0;  // creation order in this world: stable event order
  BuiltShape shape;
  BodyRec* body = nullptr;  // the body it is a part of (solid or trigger)
  int childIndex = -1;      // in the body's compound (solid parts)
  // Static geometry and triggers have a collision object of their own.
  std::unique_ptr<btCollisionObject> object;
  RecKind kind = RecKind::Static;
  uint64_t version = ~0ull;  // transform version last seen
  bool pending = true;       // waiting to be placed
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  uint64_t seq = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // shape of a body with no colliders
  std::vector<ColliderRec*> parts;     // solid colliders: compound children in order
  std::vector<ColliderRec*> triggers;  // trigger colliders riding on the body
  bool dirty = true;
  uint32_t builds = 0;  // moves whenever the Bullet body is remade
  uint64_t version = ~0ull;
  // Applied values, to notice field changes.
  float mass = -1;
  bool kinematic = false, gravity = true;
  int constraints = 0;
  Vec3 com{0.0f};
  Vec3 comOffset{0.0f};  // centre of mass from the object's origin, object axes, scaled
  std::vector<btActionInterface*> actions;  // dropped when the body is remade
  bool hasMoveP = false, hasMoveR = false;
  Vec3 moveP{0.0f};
  Quat moveR{1, 0, 0, 0};
  // The object's pose before and after the last step (what drawing
  // interpolates between), the transform version the step left, and the
  // version of a drawn in-between pose still on the transform (0: none).
  Vec3 prevP{0.0f}, stepP{0.0f};
  Quat prevR{1, 0, 0, 0}, stepR{1, 0, 0, 0};
  Vec3 stepLocalP{0.0f};  // the same, as the transform holds it
  Quat stepLocalR{1, 0, 0, 0};
  bool stepped = false;
  uint64_t stepVersion = ~0ull;
  uint64_t drawnVersion = 0;
};

struct PhysicsWorld::Impl {
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  uint64_t nextSeq = 1;
  bool pendingWork = true;
  uint64_t steps = 0;
  float lastDt = 0.02f;

  // Touching pairs of the last step, in the order of their key (the two
  // colliders' seq). What an event needs of a pair is kept in it (the records
  // may go before the delivery), and a Collision is made from it only for a
  // component that listens: most pairs touch step after step with nobody
  // asking. A step's pairs are one block the events share.
  struct Pair {
    std::pair<uint64_t, uint64_t> key;
    ColliderRec* a;
    ColliderRec* b;
    Collider* colliderA;
    Collider* colliderB;
    Rigidbody* bodyA;  // the side's rigid body, null for static geometry
    Rigidbody* bodyB;
    bool trigger;
    std::vector<ContactPoint> contacts;  // points with a = this side
    Vec3 relVel{0.0f};
  };
  using Pairs = std::vector<Pair>;
  std::shared_ptr<Pairs> touching = std::make_shared<Pairs>();

  // Events of the last step, delivered after it.
  enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  struct PendingEvent {
    EventKind kind;
    Ref<Collider> self, other;
    std::shared_ptr<const Pairs> pairs;
    uint32_t index;  // of the pair in `pairs`
    bool selfIsB;    // the receiving side is the pair's b
    const Pair& pair() const { return (*pairs)[index]; }
  };
  std::vector<PendingEvent> events;
  std::vector<PendingEvent> delivering;  // kept for its capacity

  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void Flush();
  void Place(ColliderRec* r);
  void Detach(ColliderRec* r);
  void Rebuild(BodyRec* b);
  void ApplyFields(BodyRec* b);
  void SyncTransforms();
  bool CarriedByKinematicParent(const BodyRec* b) const;
  void PreStep(float dt);
  void PostStep();
  // Puts the object of `b` at a pose without moving its Bullet body, and
  // marks the move as seen so that no sync takes it for a teleport.
  void ShowPose(BodyRec* b, Vec3 p, Quat q);
  void RestoreStepPose(BodyRec* b);
  void GatherContacts();
  void DropPairsOf(ColliderRec* r);
  btTransform BodyFrame(const BodyRec* b) const;
  ColliderRec* PartAt(const btCollisionObject* o, int childIndex) const;
  static bool NeverSleeps(const BodyRec* b, bool kinematic);
  // Wakes every object in a contact pair with `o` (it moves or goes).
  void WakeTouching(const btCollisionObject* o);
  void WakeAll();
};

// Helpers the vehicle package uses.
namespace physics_internal {
// The Bullet body of `rb`, built now if needed (null without a world).
btRigidBody* BulletBody(Rigidbody* rb);
// Moves each time the Bullet body of `rb` is remade (a vehicle re-attaches).
uint32_t BodyBuilds(const Rigidbody* rb);
// Adds an action (a raycast vehicle) that the world runs just before each
// step, in body order; it is forgotten when that body is remade or removed.
void AttachAction(Rigidbody* rb, btActionInterface* action);
void DetachAction(Rigidbody* rb, btActionInterface* action);
btDiscreteDynamicsWorld* BulletWorld();
// The collider a ray hit (childIndex: the hit's shape part for compounds).
Collider* ColliderOf(const btCollisionObject* o, int childIndex);
bool IsTrigger(const btCollisionObject* o);
int LayerOf(const btCollisionObject* o, int childIndex);
// The pose of `rb`'s object as the last physics step left it, when it
// differs from its transform (an interpolated pose is drawn, or game code has
// moved it since); false without one, and while the transform is that pose.
bool SteppedPose(const Rigidbody* rb, Vec3& p, Quat& q);
}  // namespace physics_internal

}  // namespace sky
