// Colliders: the shapes of the physics world. A collider with no rigid body on
// its object or above it is static geometry; colliders on a body's object and
// its children (down to the next body) form that body's one compound shape.
// Triggers report overlaps and push nothing.
//
// Size fields are read when the collider is enabled; after changing one at run
// time call Refresh(). Moving the collider's object moves the collider.
#pragma once

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace sky {

class Rigidbody;
struct BuiltShape;   // Bullet shape and its storage (bullet_internal.h)
struct ColliderRec;  // the world's record of an enabled collider

class Collider : public Component {
  SKY_COMPONENT(Collider, Component)
 public:
  bool isTrigger = false;
  float friction = 0.6f;    // Coulomb coefficient, combined by product
  float bounciness = 0.0f;  // restitution, 0 (dead) .. 1 (elastic)
  Vec3 center{0.0f};        // metres, offset of the shape in the object's frame

  ~Collider() override;

  // The rigid body this collider belongs to (null for static geometry).
  Rigidbody* attachedRigidbody() const;
  // Rebuilds the shape after a size field or the object's scale changed.
  void Refresh();
  // World-space box around the collider (false when it has no shape).
  bool GetWorldBounds(Vec3& min, Vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;

  // Makes the Bullet shape for the given world scale of the object (false:
  // nothing to build, with a message already logged).
  // (Not pure: the component registry needs every type to be constructible.)
  virtual bool BuildShape(BuiltShape& out, Vec3 scale) const;
  // Concave shapes can only be static or kinematic.
  virtual bool isConcave() const { return false; }

  ColliderRec* rec_ = nullptr;  // owned by the world
};

}  // namespace sky
