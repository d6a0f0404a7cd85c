// A piece of the track kit (see platform/math/track_kit.h for the shapes and
// their shared frame): it makes its own mesh, which renderers draw, and
// collides as a static solid of boxes and convex pieces (or with a kinematic
// body above it, for moving pieces). A designer writes a level by hand from these:
//
//   {"name": "Kicker", "position": [0, 0, 40],
//    "components": [{"type": "TrackPiece", "kind": "kicker", "length": 8, "angle": 25}]}
#pragma once

#include "platform/math/mesh_data.h"
#include "platform/physics/collider.h"

namespace sky {

enum class TrackPieceKind { straight, ramp, kicker, quarterPipe, loop, platform, wall, pillar };

class TrackPiece : public Collider, public MeshProvider {
  SKY_COMPONENT(TrackPiece, Collider)
 public:
  TrackPieceKind kind = TrackPieceKind::straight;
  float length = 10.0f;    // metres along z (straight, ramp, kicker, platform)
  float width = 6.0f;      // metres across x (every kind but pillar)
  float height = 2.0f;     // metres (ramp end, platform deck, wall, pillar)
  float thickness = 0.5f;  // metres (straight slab, quarter-pipe deck, loop band, wall)
  float angle = 25.0f;     // degrees: kicker lip, quarter pipe (90 is vertical)
  float radius = 8.0f;     // metres: quarter pipe, loop (to the driving surface), pillar
  float offset = 7.0f;     // metres: sideways move of the loop's lane per turn
  int segments = 24;       // curve subdivisions (kicker, quarter pipe, pillar; x4 for the loop)
  bool rails = true;       // loop: rails along the band's edges

  const MeshData& ProvidedMesh() const override;
  uint64_t MeshRevision() const override { return revision_; }
  bool BuildShape(BuiltShape& out, Vec3 scale) const override;
  // Remakes the mesh (and the collider) after a field changed at run time.
  void Rebuild();

  void Awake() override;

 private:
  MeshData Generate() const;
  MeshData GenerateShape() const;
  mutable MeshData mesh_;
  mutable bool built_ = false;
  uint64_t revision_ = 1;
};

}  // namespace sky
