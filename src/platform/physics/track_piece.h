// A piece of the track kit (see platform/math/track_kit.h for the shapes and
// their shared frame): it makes its own mesh, which renderers draw, and
// collides as a static solid of boxes and convex pieces (or with a kinematic
// body above it, for moving pieces). A designer writes a level by hand from these:
//
//   {"name": "Kicker", "position": [0, 0, 40],
//    "components": [{"type": "TrackPiece", "kind": "kicker", "length": 8, "angle": 25}]}
#pragma once

#include "platform/math/mesh_data.h"
#include "platform/math/track_kit.h"
#include "platform/physics/collider.h"

namespace sky {

enum class TrackPieceKind {
  straight, ramp, kicker, quarterPipe, loop, platform, wall, pillar,
  // Course pieces that chain by their exit frames (see Exit()).
  turn, crest, dip, halfPipe, split
};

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
  // Course pieces: a turn bends `angle` degrees (positive right, past 360 a
  // spiral) on `radius`; crest and dip take `length` and `height`; a half
  // pipe takes `length`, `width` (its floor), `radius` and `angle` (its
  // walls); a split parts into two lanes `offset` metres apart.
  float bank = 0;          // degrees a turn leans into itself (the outer edge up)
  float rise = 0;          // metres a turn climbs from entry to exit

  // Where the next piece of a course starts, in this piece's own frame.
  track_kit::ExitFrame Exit() const;
  // The course's centre line through a turn, crest, dip, half pipe or
  // straight at `t` in [0, 1], in this piece's frame (a split's is the
  // median: drive one of its lanes, at SplitLaneOffset either side).
  Vec3 CentreAt(float t) const;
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
