// World dressing: many copies of one model (trees, rocks, boats, farms)
// scattered over the land far below the course, built once into a single
// mesh when the object wakes, so a forest costs one draw and no per-frame
// work. Drawn only: it has no collider and stays clear of the driving line.
//
// The copies stand on the surface of `land` (a Scenery, or any mesh
// renderer's mesh) where its height, in the land's own metres, lies between
// `minHeight` and `maxHeight` (a palm on an island, not in the sea; a boat on
// the sea, not on a hill); with no land they stand on this object's y = 0.
// They fill `area` (x0, z0, x1, z1 in this object's space), thicker towards
// x = 0 (the line the courses run along, over z) and never nearer it than
// `keepOut` metres either side; each is turned a random way about y and
// scaled between `minScale` and `maxScale`. The same seed places them the
// same way every time.
//
// Content fields: "model", "count", "area", "keepOut", "minScale",
// "maxScale", "minHeight", "maxHeight", "land", "seed".
#pragma once

#include <memory>
#include <string>

#include "platform/math/mesh_data.h"
#include "platform/render/mesh_renderer.h"

namespace sky {

class MeshAsset;

class Dressing : public MeshRenderer, public MeshProvider {
  SKY_COMPONENT(Dressing, MeshRenderer)
 public:
  std::string model;                 // a mesh file: "meshes/pine.glb"
  int count = 60;                    // copies wanted (fewer where the land allows fewer)
  Vec4 area{-600, -300, 600, 1200};  // metres: x0, z0, x1, z1
  float keepOut = 0;                 // metres either side of x = 0 left empty
  float minScale = 1, maxScale = 1;
  float minHeight = -1e9f, maxHeight = 1e9f;  // land heights the copies stand at
  Ref<GameObject> land;
  int seed = 1;

  Dressing() { far = true; }  // the world around the course (see MeshRenderer::far)

  void Awake() override;
  // Scattered the first time someone asks for the mesh (the renderer's first
  // draw): a headless run, which draws nothing, never pays for it.
  const MeshData& ProvidedMesh() const override;
  uint64_t MeshRevision() const override;

  // The copies of `piece` over `ground` (in the same space; null: flat at
  // y = 0), as Awake places them.
  static MeshData Scatter(const MeshData& piece, const MeshData* ground, int count, Vec4 area, float keepOut,
                          float minScale, float maxScale, float minHeight, float maxHeight, int seed);
  // The height of `ground` under (x, z), false off its surface.
  static bool HeightAt(const MeshData& ground, float x, float z, float& y);

 private:
  void Place() const;
  mutable std::shared_ptr<MeshAsset> piece_;  // the model, loaded when the object wakes
  mutable bool placed_ = true;        // nothing left to place
  mutable MeshData mesh_;
  mutable uint64_t revision_ = 0;
};

}  // namespace sky
