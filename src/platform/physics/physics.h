// The physics module's shared vocabulary: force modes, contacts, collisions,
// ray-cast results and the static query API (`Physics::Raycast`).
//
// Rigid bodies and colliders are components (rigidbody.h, collider.h); the
// Bullet world behind them is the `PhysicsWorld` service (physics_world.h),
// which the app and every test add to the engine.
//
// Event rules, as the game relies on them:
// - Trigger and collision events are gathered after each physics step from
//   Bullet's contact manifolds and delivered right after the step (never from
//   inside Bullet), in a stable order.
// - Enter / stay / exit fire per pair of colliders (trigger collider, other
//   collider). A vehicle whose body is made of one collider therefore gives one
//   enter and one exit per trigger volume; a body built of two colliders that
//   both reach into the volume gives two, as in any conventional engine. Our
//   vehicles keep one body collider (the wheels are ray casts, not colliders)
//   so that the trigger handler reacts once per volume.
// - Each event goes to the enabled components on the collider's object and,
//   when different, on the object that holds its rigid body. Disabled
//   components are skipped.
// - A collider that is disabled or destroyed while touching drops its pairs
//   silently: no exit event.
#pragma once

#include <limits>
#include <vector>

#include "platform/math/vec.h"

namespace sky {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class ForceMode {
  Force,           // newtons, spread over the step (needs mass)
  Acceleration,    // metres per second squared, ignores mass
  Impulse,         // newton-seconds, applied at once
  VelocityChange,  // metres per second, applied at once, ignores mass
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct ContactPoint {
  Vec3 point{0.0f};       // world position
  Vec3 normal{0.0f};      // world normal pointing from the other collider to this one
  float separation = 0;   // metres, negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a component receives in OnCollisionEnter / Stay / Exit: the other side.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its rigid body, null for static geometry
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  std::vector<ContactPoint> contacts;  // empty on exit
  // Velocity of the receiving side minus the other side's (m/s), at the
  // first contact; zero on exit.
  Vec3 relativeVelocity{0.0f};
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0;  // metres from the ray's origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;
};

class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  // Every layer but 2 ("Ignore Raycast"), as content expects by default.
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();  // a ray with no end

  // The first hit along the ray (direction need not be unit length).
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kUnlimited,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Layer collision matrix (layers 0..31), shared by every world of the
  // running engine (each engine starts with every pair colliding).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Bit mask of the layers that `layer` collides with.
  static int CollisionMaskOf(int layer);

  static Vec3 gravity();  // m/s², default (0, -9.81, 0)
  static void SetGravity(Vec3 g);
  // Whether ray casts hit trigger colliders when asked with UseGlobal (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
};

}  // namespace sky
