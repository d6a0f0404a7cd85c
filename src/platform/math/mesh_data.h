// Triangle meshes as plain data, shared by rendering (drawn meshes) and physics
// (mesh colliders). Shape generators live beside it: primitives.h (cube,
// sphere, ...) and track_kit.h (ramps, loops and the other track pieces).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/vec.h"

namespace sky {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  // Per-vertex tint, rgba in 0..1: a model's baked ambient occlusion. Empty
  // means white; when not empty it has one entry per position.
  std::vector<Vec4> colors;
  std::vector<uint32_t> indices;  // triangles wound so that cross(b - a, c - a) points outward
  bool empty() const { return indices.empty(); }
  void Append(const MeshData& other, const Mat4& transform);
  void RecalculateNormals();
  Vec3 BoundsMin() const;
  Vec3 BoundsMax() const;
};

// A component that makes its own mesh (track pieces, procedural vehicles)
// implements this as well; a renderer or collider on the same object with no
// mesh of its own asks it. `revision` moves when the mesh changes.
class MeshProvider {
 public:
  virtual ~MeshProvider() = default;
  virtual const MeshData& ProvidedMesh() const = 0;
  virtual uint64_t MeshRevision() const { return 0; }
};

}  // namespace sky
