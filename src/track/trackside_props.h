// What stands beside the course — flags, banner boards, grandstands and
// light towers — placed from the level's own track pieces once they are in
// the scene, so every level, hand-made or generated, is dressed along its
// centre line with nothing placed by hand in its file. Built into one mesh
// per cell of the course (a child object each, see trackside_chunk.h, so
// the camera culls what it cannot see), with no per-frame work; drawn only:
// no collider, nothing the car can hit.
//
// Along each piece that a car drives along (straight, platform, ramp, turn,
// crest, dip) a prop stands every `spacing` metres just outside the deck's
// edge, `margin` metres off it, turned to face the road: flags and banner
// boards by turns, a light tower every `towerEvery` metres, and a
// grandstand beside the middle of each of the two longest flat pieces. A
// prop that would stand on another part of the course (the inside of a
// tight bend, a lane below or above) or inside another piece or object of
// the level (a wall, a loop, a hazard's frame) is left out. The same seed
// places the same props on every run.
//
// Content fields: "flag", "banner", "crowd", "tower" (mesh files; an empty
// one is not placed), "spacing", "margin", "towerEvery", "seed", and the
// mesh renderer's "material" and "receiveShadows", which the cells take
// (this renderer draws nothing itself).
#pragma once

#include <string>
#include <vector>

#include "platform/math/mesh_data.h"
#include "platform/render/mesh_renderer.h"

namespace sky {
class TrackPiece;
}  // namespace sky

class TracksideProps : public sky::MeshRenderer {
  SKY_COMPONENT(TracksideProps, sky::MeshRenderer)
 public:
  std::string flag = "meshes/flag.glb";
  std::string banner = "meshes/banner.glb";
  std::string crowd = "meshes/crowd.glb";
  std::string tower = "meshes/light_tower.glb";
  float spacing = 14;     // metres between props along a piece
  float margin = 0.4f;    // metres between the deck's edge and a prop's inner side
  float towerEvery = 70;  // metres between light towers along a piece
  int seed = 1;

  enum class Kind { Flag, Banner, Crowd, Tower };
  struct Placement {
    Kind kind;
    sky::Mat4 pose;  // world: x away from the road, y up, z along it
  };
  // A prop's world box before it is placed (its model's bounds in its own frame).
  struct Shape {
    sky::Vec3 lo{0}, hi{0};
  };
  // Where the props stand beside these pieces, keeping clear of the deck of
  // every piece and of `obstacles` (world boxes, lo/hi pairs).
  static std::vector<Placement> Plan(const std::vector<sky::TrackPiece*>& pieces,
                                     const std::vector<std::pair<sky::Vec3, sky::Vec3>>& obstacles,
                                     const Shape (&shapes)[4], float spacing, float margin, float towerEvery, int seed);

  // Places the props now (a level built after this object woke calls it,
  // or the first Update that finds the level's pieces does). Returns how
  // many props stand.
  int Build();
  int placed() const { return static_cast<int>(plan_.size()); }
  // What Build placed, and each kind's box in its own frame (empty for a
  // kind whose model is missing).
  const std::vector<Placement>& placements() const { return plan_; }
  Shape shapeOf(Kind k) const { return shapes_[static_cast<int>(k)]; }

  void Awake() override;
  void Update() override;
  // The cells' objects Build made, each a mesh renderer and its props' mesh.
  const std::vector<sky::Ref<sky::GameObject>>& chunks() const { return chunks_; }

 private:
  std::vector<sky::Ref<sky::GameObject>> chunks_;
  std::vector<Placement> plan_;
  Shape shapes_[4];
  bool built_ = false;
  float looked_ = 0;  // real seconds spent looking for the level's pieces
};
