// The GPU copies of the meshes the scene draws: named primitives (shared by
// every renderer that names them), provided meshes (one per renderer,
// uploaded again when the provider changes its mesh) and the LOW level's
// coarse stand-ins for round primitives. Collects the draws of a camera or
// of the sun's shadow from the enabled renderers.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/mesh_data.h"
#include "platform/render/render_pass.h"

namespace sky {

struct RenderStats;

class MeshCache {
 public:
  explicit MeshCache(RenderLog& log) : log_(log) {}
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The uploaded mesh of a renderer (uploading it if new or changed), or
  // null when it has none.
  GpuMesh* MeshFor(MeshRenderer* r);
  // The coarse stand-in for a named primitive, or null for those that have none.
  GpuMesh* CoarseFor(MeshRenderer* r, const GpuMesh* full);
  // A renderer went away: its own mesh goes with it.
  void Forget(MeshRenderer* r);
  void Destroy();

  // The draws of every enabled renderer inside the frustum (all when null):
  // opaque and transparent by material. `castersOnly`: one depth draw per
  // shadow-casting renderer. `lodBias` > 0: round primitives smaller than
  // that radius per metre of distance draw coarse. `far` picks the far
  // renderers (MeshRenderer::far) instead of the rest.
  void Collect(const Frustum* frustum, Vec3 camPos, float lodBias, bool castersOnly, std::vector<DrawItem>& opaque,
               std::vector<DrawItem>& transparent, RenderStats& stats, bool far = false);

  // The material to draw with: the renderer's, a default, or the error one.
  Material* Resolve(Material* m, MeshRenderer* r);

  static void FreeMesh(GpuMesh& m);

 private:
  static void Upload(GpuMesh& g, const MeshData& d);

  RenderLog& log_;
  std::unordered_map<const MeshData*, GpuMesh> primitives_;
  // LOW draws the round primitives with fewer facets once they are small on
  // screen: a software renderer sets up every triangle on the main thread,
  // and a far sphere of 768 triangles covers a few hundred pixels.
  struct Coarse {
    MeshData data;
    GpuMesh gpu;
  };
  std::unordered_map<const MeshData*, std::unique_ptr<Coarse>> coarse_;  // by the full mesh
  std::unordered_map<uint64_t, GpuMesh> provided_;                      // by renderer id
};

}  // namespace sky
