// A rigid body: the object (and the colliders on it and its children) moved by
// the physics world. Public fields are content and may be changed at any time;
// the world applies them before the next step.
//
// Velocities are in m/s and rad/s, world space. `position()` and `rotation()`
// are the pose of the body's object (not of its centre of mass).
#pragma once

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace sky {

struct BodyRec;  // the world's record (physics_world.cpp)

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Bits of Rigidbody::constraints (the values content files use).
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

class Rigidbody : public Component {
  SKY_COMPONENT(Rigidbody, Component)
 public:
  float mass = 1.0f;          // kg
  float drag = 0.0f;          // 1/s: each step velocity *= 1 / (1 + drag * step)
  float angularDrag = 0.05f;  // 1/s, the same rule for the spin
  bool useGravity = true;
  // Moved only by its transform or MovePosition/MoveRotation; pushes others.
  bool isKinematic = false;
  // Kept for content and game code that switches it; transforms show the pose
  // of the last physics step either way (the engine renders after the steps).
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  Vec3 centerOfMass{0.0f};    // metres, in the object's frame
  int constraints = kConstraintsNone;  // RigidbodyConstraints bits

  ~Rigidbody() override;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // rad/s
  void SetAngularVelocity(Vec3 w);
  // Velocity of a world point fixed to the body.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;
  Vec3 worldCenterOfMass() const;

  Vec3 position() const;
  Quat rotation() const;
  // Teleports the body (and its object) at once.
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  // Kinematic bodies travel to the pose during the next step (pushing what is
  // in the way); dynamic bodies are placed there at once.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // A body left at rest for two seconds sleeps until something concerns it
  // (a contact with a moving body, a push or teleport from code, its support
  // moving or going); kinematic bodies and vehicles never sleep.
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  BodyRec* rec_ = nullptr;  // owned by the world

 private:
  friend class PhysicsWorld;
  // State kept while the body is not in a world (no world yet, or disabled).
  Vec3 velocity_{0.0f}, angularVelocity_{0.0f};
};

}  // namespace sky
