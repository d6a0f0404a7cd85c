// Geometry of the track kit: the pieces levels are built from. Pure functions
// from dimensions to mesh data; the TrackPiece component turns them into a
// drawn mesh and a static collider.
//
// Every piece shares one frame so that pieces line up by hand: the origin is
// the middle of the piece's entry edge on the ground (y = 0), the car drives
// along +z, x is across the piece. Sizes are metres, angles degrees. Each
// piece is a closed solid (the loop a band with a thickness), wound so that
// cross(b - a, c - a) points outward, with flat normals per face.
#pragma once

#include "platform/math/mesh_data.h"

namespace sky::track_kit {

// A flat slab, top at y = 0, `thickness` deep.
MeshData Straight(float length, float width, float thickness);
// A straight incline from the ground to `height` at the far end, solid below.
MeshData Ramp(float length, float width, float height);
// A curved launch ramp: its surface bends from flat up to `angle` along
// `length`, solid below. The lip height follows from the arc.
MeshData Kicker(float length, float width, float angle, int segments);
// A concave quarter circle of `radius` from flat up to `angle` (90: vertical),
// solid behind, `thickness` behind the lip.
MeshData QuarterPipe(float radius, float width, float angle, float thickness, int segments);
// A full loop of `radius` (to the driving surface) that a car takes without
// steering: the band winds round a cylinder lying across the track, and each
// turn moves the lane sideways by `offset` (to +x) so that the exit clears the
// entry. A car that enters straight along +z follows it (a straight line on a
// cylinder is a helix) and leaves along +z, `offset` to the side and a little
// further on; LoopExit gives that point. With `rails`, rails 0.7 m high run
// along both edges of the band, outside its width.
MeshData Loop(float radius, float width, float offset, float thickness, int segments, bool rails = true);
Vec3 LoopExit(float radius, float offset);
// A raised deck, top at `height`, solid to the ground.
MeshData Platform(float length, float width, float height);
// An upright slab across the track: `width` along x, `height` up, `thickness` along z.
MeshData Wall(float width, float height, float thickness);
// An upright cylinder standing on the origin.
MeshData Pillar(float radius, float height, int segments);

// Course pieces: bands of `thickness` under a driving surface that follows a
// centre line, so that they chain end to end at any height. Each hands over
// to the next at its exit frame: the point on the centre line where the next
// piece's origin goes, and the heading there (degrees about y; positive turns
// from +z towards +x, the car's right, as a transform's yaw does).
struct ExitFrame {
  Vec3 position{0, 0, 0};
  float yaw = 0;
};

// A bend of `angle` degrees (positive to the right, beyond 360 for a spiral)
// on `radius` to the centre line. The surface leans `bank` degrees into the
// bend (the outer edge up), easing in and out over the first and last
// quarter so that it meets flat pieces flush; it climbs `rise` metres along
// the bend, level at both ends. A spiral needs a rise of more than a car's
// height plus the band per full turn to pass over its own entry.
MeshData Turn(float radius, float angle, float width, float thickness, float bank, float rise, int segments);
ExitFrame TurnExit(float radius, float angle, float rise);
// The centre line of a turn at `t` in [0, 1] along it, and of a hill.
Vec3 TurnCentre(float radius, float angle, float rise, float t);
Vec3 HillCentre(float length, float height, float t);
// A hump (`height` > 0, a crest) or a hollow (`height` < 0, a dip) of
// `length`: one smooth wave, level at both ends.
MeshData Hill(float length, float width, float thickness, float height, int segments);
// A channel of `length`: a flat floor `width` wide between two walls that
// curve up on `radius` to `angle` degrees (90: vertical), for riding the
// walls. The exit is straight on at the floor.
MeshData HalfPipe(float length, float width, float radius, float angle, float thickness, int segments);
// The deck parts into two lanes, each half of `width`, whose centres move
// `gap` metres apart over the first third and back over the last: a median
// of open air between them, one deck again at both ends.
MeshData Split(float length, float width, float gap, float thickness, int segments);
// The lane centres of a split at `t` in [0, 1] along it: +/- this across.
float SplitLaneOffset(float width, float gap, float t);

// Texture coordinates for the kit's surfaces, replacing the per-face ones:
// faces that look up or down (the driving surface) take u across the width,
// 0 at the left edge (x = -width/2) and 1 at the right, and v along z in
// `tile`-metre repeats, so a road texture's kerbs and centre line sit on the
// piece's edges and middle at any length; side faces take u at the kerb band
// (0.02) and v along z and height, so they show the kerb's stripes.
void SurfaceUVs(MeshData& m, float width, float tile = 4.0f);

}  // namespace sky::track_kit
