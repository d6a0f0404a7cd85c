// The Bullet world as an engine service. The app and tests make one and add it:
//
//   sky::PhysicsWorld world;
//   engine.AddService(&world);
//
// Each fixed step the engine runs FixedUpdate, then PhysicsStep (one Bullet
// step of exactly the fixed step length: no sub-steps, no wall clock, so the
// same inputs give the same trajectory bit for bit), then AfterPhysicsStep,
// which delivers the trigger and collision events gathered from the step.
#pragma once

#include <memory>

#include "platform/core/engine.h"

namespace sky {

class Collider;
class Rigidbody;

class PhysicsWorld final : public EngineService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the current run (the most recently created one), or null.
  static PhysicsWorld* current();

  void BeginFrame() override;       // bodies back on their stepped poses
  void PhysicsStep(float dt) override;
  void AfterPhysicsStep() override;
  void AfterFixedSteps() override;  // interpolating bodies drawn between steps
  void OnComponentDestroyed(Component* c) override;

  // Brings Bullet up to date with the components (done before each step and
  // each query; call it to read a body that was set up this frame).
  void Sync();
  int bodyCount() const;      // rigid bodies in the world
  int colliderCount() const;  // enabled colliders in the world
  uint64_t stepCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
