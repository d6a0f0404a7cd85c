// Colliders for closed solids made from code (the track kit's pieces): the
// shapes Bullet is fastest and safest with. A triangle mesh is a skin with no
// inside: a car pushed under it by a hard landing or a scripted turn is
// pushed further down, and every body resting on it costs a triangle search
// each step. A solid that is convex collides as one box or hull; one that is
// not (a kicker's curve, a loop's band) as a compound of convex slabs, one
// per face, each reaching into the solid as far as the solid goes there.
#pragma once

#include "platform/math/mesh_data.h"

namespace sky {

struct BuiltShape;

// How a solid is split for collision (also what tests check).
struct SolidParts {
  bool convex = false;                    // the whole mesh is one convex solid
  std::vector<std::vector<Vec3>> pieces;  // point clouds, each a convex piece (scaled)
};

// Decks thinner than this collide as if this deep (metres, below the top):
// a car landing at the levels' speeds moves up to about half a metre in a
// step, and must still be pushed back up, not through.
constexpr float kMinSolidDepth = 1.0f;

// The convex pieces of a closed mesh: one when it is convex, none when it
// is not (or has no faces).
SolidParts SplitSolid(const MeshData& mesh, Vec3 scale);
// Builds the collision shape for SplitSolid's pieces: false when there are none.
bool BuildSolidShape(const MeshData& mesh, Vec3 scale, BuiltShape& out, bool* convex = nullptr);

}  // namespace sky
