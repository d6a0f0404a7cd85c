/*
 * Builds collision shapes from triangle data: a convex hull of the points, or a triangle mesh with
 * a search tree. The collider prefers its own mesh to a sibling component's and reads it when the
 * world places the collider, so a mesh set before enabling is picked up then.
 */
#include "platform/physics/mesh_collider.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_internal.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

namespace sky {

SKY_REGISTER(MeshCollider) { t.Field("convex", &MeshCollider::convex); }

void MeshCollider::SetMesh(MeshData mesh) {
  own_ = std::move(mesh);
  Refresh();
}

const MeshData* MeshCollider::sharedMesh() const {
  if (!own_.empty()) return &own_;
  for (auto& c : gameObject()->components())
    if (auto* p = dynamic_cast<const MeshProvider*>(c.get()); p && !p->ProvidedMesh().empty())
      return &p->ProvidedMesh();
  return nullptr;
}

bool MeshCollider::BuildShape(BuiltShape& out, Vec3 scale) const {
  const MeshData* mesh = sharedMesh();
  if (!mesh) {
    log::Error(gameObject()->name, ": MeshCollider has no mesh (none set and no mesh-making component "
                                   "beside it); it collides with nothing");
    return false;
  }
  return BuildMeshShape(*mesh, convex, scale, out);
}

bool BuildMeshShape(const MeshData& mesh, bool convex, Vec3 scale, BuiltShape& out) {
  if (convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update for each point; recalcLocalAabb does it once after
    // the loop.
    for (const Vec3& p : mesh.positions) hull->addPoint(ToBt(p * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    out.shape = std::move(hull);
    return true;
  }
  auto tris = std::make_unique<btTriangleMesh>(true, false);
  // Integer division drops a trailing partial triangle: 7 indices give 2 triangles.
  size_t n = mesh.indices.size() / 3;
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = mesh.indices[3 * i], b = mesh.indices[3 * i + 1], c = mesh.indices[3 * i + 2];
    // An index past the positions skips its whole triangle instead of reading out of range.
    if (a >= mesh.positions.size() || b >= mesh.positions.size() || c >= mesh.positions.size()) continue;
    tris->addTriangle(ToBt(mesh.positions[a] * scale), ToBt(mesh.positions[b] * scale),
                      ToBt(mesh.positions[c] * scale), false);
  }
  // On false, the world leaves the collider inert.
  if (tris->getNumTriangles() == 0) return false;
  out.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
  // The shape keeps a raw pointer to this storage. Moving the unique_ptr leaves the address
  // unchanged, and BuiltShape declares mesh before shape, so the shape is destroyed first.
  out.mesh = std::move(tris);
  return true;
}

}  // namespace sky
