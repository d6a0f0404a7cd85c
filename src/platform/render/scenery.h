// The world far below the track: a mesh a MeshRenderer draws, made from a
// style and a seed when the object wakes (no file, no per-frame work).
//
// Styles:
//   "islands"  a sea with scattered islands (the sea level is the mesh's y = 0)
//   "canyon"   terraced mesas cut by a winding canyon
//   "city"     flat ground under blocks of towers; their facades take the
//              material's texture in 32 m × 64 m tiles (windows), roofs and
//              streets its top-left corner
//   "peaks"    ridged mountains, snow on the tops
//   "valley"   rolling hills either side of a river valley
//   "clouds"   flat cloud sheets scattered over `size`, `count` of them
// Land styles map height to the texture's u (0 lowest, 1 highest), so a
// colour ramp image paints them; `cells` sets how coarse the grid is (the
// land is far away: a coarse grid costs little and looks the same).
//
// Content fields: "style", "size" (metres across), "height" (metres of relief),
// "cells", "count", "seed".
#pragma once

#include <string>

#include "platform/math/mesh_data.h"
#include "platform/render/mesh_renderer.h"

namespace sky {

class Scenery : public MeshRenderer, public MeshProvider {
  SKY_COMPONENT(Scenery, MeshRenderer)
 public:
  std::string style = "islands";
  float size = 4000;   // metres across
  float height = 160;  // metres of relief
  int cells = 48;      // grid cells along each side
  int count = 40;      // towers per block row, or cloud sheets
  int seed = 1;

  Scenery() { far = true; }  // the world around the course (see MeshRenderer::far)

  void Awake() override;
  const MeshData& ProvidedMesh() const override { return mesh_; }
  uint64_t MeshRevision() const override { return revision_; }

  // The mesh a style makes (empty for an unknown style, with a warning).
  static MeshData Build(const std::string& style, float size, float height, int cells, int count, int seed);

 private:
  MeshData mesh_;
  uint64_t revision_ = 0;
};

}  // namespace sky
