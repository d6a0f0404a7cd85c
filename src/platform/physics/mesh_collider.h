// A collider made of a triangle mesh: its own mesh when one was given with
// SetMesh, otherwise the mesh of a sibling component that provides one
// (track pieces, procedural props). A concave mesh is static or kinematic
// only; `convex` wraps the points in a hull that may move freely.
#pragma once

#include "platform/math/mesh_data.h"
#include "platform/physics/collider.h"

namespace sky {

class MeshCollider : public Collider {
  SKY_COMPONENT(MeshCollider, Collider)
 public:
  bool convex = false;

  void SetMesh(MeshData mesh);
  const MeshData* sharedMesh() const;  // the mesh in use, null when none
  bool BuildShape(BuiltShape& out, Vec3 scale) const override;
  bool isConcave() const override { return !convex; }

 private:
  MeshData own_;
};

// Shared by MeshCollider and TrackPiece: a static triangle mesh or a hull.
bool BuildMeshShape(const MeshData& mesh, bool convex, Vec3 scale, BuiltShape& out);

}  // namespace sky
