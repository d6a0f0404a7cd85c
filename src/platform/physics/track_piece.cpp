/*
 * Turns a piece's fields into one mesh that serves both drawing and collision. ProvidedMesh makes
 * the mesh through Generate on first request and keeps it; BuildShape works from that same mesh,
 * so the two agree. Exit and CentreAt need no mesh: they work from the fields directly, with the
 * same default sizes. A field changed after the mesh exists has no effect on it until Rebuild is
 * called.
 */
#include "platform/physics/track_piece.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/math/track_kit.h"
#include "platform/physics/bullet_internal.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/solid_shape.h"

namespace sky {

SKY_REGISTER(TrackPiece) {
  // These numbers must equal the enumerators' values in TrackPieceKind. A kind added after split
  // also has to move the upper bound tested in Awake.
  RegisterEnum<TrackPieceKind>({{"straight", 0}, {"ramp", 1}, {"kicker", 2}, {"quarterPipe", 3},
                                {"loop", 4}, {"platform", 5}, {"wall", 6}, {"pillar", 7},
                                {"turn", 8}, {"crest", 9}, {"dip", 10}, {"halfPipe", 11}, {"split", 12}});
  t.Field("kind", &TrackPiece::kind);
  t.Field("length", &TrackPiece::length);
  t.Field("width", &TrackPiece::width);
  t.Field("height", &TrackPiece::height);
  t.Field("thickness", &TrackPiece::thickness);
  t.Field("angle", &TrackPiece::angle);
  t.Field("radius", &TrackPiece::radius);
  t.Field("offset", &TrackPiece::offset);
  t.Field("segments", &TrackPiece::segments);
  t.Field("bank", &TrackPiece::bank);
  t.Field("rise", &TrackPiece::rise);
  t.Field("rails", &TrackPiece::rails);
}

namespace {
// A size that must be positive: a clear message and the default.
float Positive(const TrackPiece* p, const char* field, float v, float fallback) {
  // NaN fails the first test and infinity the second, so both end up with the fallback, as zero
  // and negative sizes do.
  if (v > 0 && std::isfinite(v)) return v;
  log::Error(p->gameObject()->name, ": TrackPiece.", field, " must be positive (got ", v, "); using ", fallback);
  return fallback;
}
}  // namespace

void TrackPiece::Awake() {
  if (static_cast<int>(kind) < 0 || static_cast<int>(kind) > static_cast<int>(TrackPieceKind::split)) {
    log::Error(gameObject()->name, ": TrackPiece.kind ", static_cast<int>(kind), " is not a piece; using straight");
    kind = TrackPieceKind::straight;
  }
}

MeshData TrackPiece::Generate() const {
  MeshData m = GenerateShape();
  // Lane markings and kerbs line up with the piece's edges whatever its
  // length; course pieces lay theirs along their own centre line.
  if (kind < TrackPieceKind::turn) track_kit::SurfaceUVs(m, Positive(this, "width", width, 6));
  return m;
}

MeshData TrackPiece::GenerateShape() const {
  float L = Positive(this, "length", length, 10);
  float W = Positive(this, "width", width, 6);
  float H = Positive(this, "height", height, 2);
  float T = Positive(this, "thickness", thickness, 0.5f);
  float R = Positive(this, "radius", radius, 8);
  // The loop takes four times this count, so it gets between 8 and 1024 segments.
  int S = std::clamp(segments, 2, 256);
  switch (kind) {
    case TrackPieceKind::straight: return track_kit::Straight(L, W, T);
    case TrackPieceKind::ramp: return track_kit::Ramp(L, W, H);
    case TrackPieceKind::kicker: return track_kit::Kicker(L, W, angle, S);
    case TrackPieceKind::quarterPipe: return track_kit::QuarterPipe(R, W, angle, T, S);
    case TrackPieceKind::loop: return track_kit::Loop(R, W, offset, T, S * 4, rails);
    case TrackPieceKind::platform: return track_kit::Platform(L, W, H);
    case TrackPieceKind::wall: return track_kit::Wall(W, H, T);
    case TrackPieceKind::pillar: return track_kit::Pillar(R, H, S);
    case TrackPieceKind::turn: return track_kit::Turn(R, angle, W, T, std::clamp(bank, -60.0f, 60.0f), rise, S);
    case TrackPieceKind::crest: return track_kit::Hill(L, W, T, H, S);
    // H is positive by now, so the sign alone makes the same hill a crest or a dip.
    case TrackPieceKind::dip: return track_kit::Hill(L, W, T, -H, S);
    case TrackPieceKind::halfPipe: return track_kit::HalfPipe(L, W, R, angle, T, S);
    case TrackPieceKind::split: return track_kit::Split(L, W, std::max(offset, 0.0f), T, S);
  }
  // Reached only when kind holds a number outside the enum, as it could if set after Awake has
  // run.
  return track_kit::Straight(L, W, T);
}

Vec3 TrackPiece::CentreAt(float t) const {
  // Bad sizes are replaced silently here; GenerateShape is where they get logged.
  float L = length > 0 ? length : 10, H = height > 0 ? height : 2, R = radius > 0 ? radius : 8;
  t = std::clamp(t, 0.0f, 1.0f);
  switch (kind) {
    case TrackPieceKind::turn: return track_kit::TurnCentre(R, angle, rise, t);
    case TrackPieceKind::crest: return track_kit::HillCentre(L, H, t);
    case TrackPieceKind::dip: return track_kit::HillCentre(L, -H, t);
    default: {
      // The other kinds run straight from the origin to the exit: a straight of length 10 gives
      // (0, 0, 5) at t = 0.5.
      track_kit::ExitFrame e = Exit();
      return e.position * t;
    }
  }
}

track_kit::ExitFrame TrackPiece::Exit() const {
  float L = length > 0 ? length : 10, H = height > 0 ? height : 2, R = radius > 0 ? radius : 8;
  track_kit::ExitFrame e;
  switch (kind) {
    case TrackPieceKind::ramp:
    case TrackPieceKind::platform: e.position = {0, H, L}; break;
    case TrackPieceKind::kicker: {
      // The lip ends an arc that starts flat and turns through the angle over length L, so r *
      // sin(a) = L and the rise is r * (1 - cos(a)). With L = 10 and 25 degrees, r is about 23.7
      // and the rise about 2.2. The clamp keeps sin(a) away from zero.
      float a = std::clamp(angle, 1.0f, 89.0f) * math::kDeg2Rad, r = L / std::sin(a);
      e.position = {0, r * (1 - std::cos(a)), L};
      break;
    }
    case TrackPieceKind::loop: e.position = track_kit::LoopExit(R, offset); break;
    case TrackPieceKind::turn: return track_kit::TurnExit(R, angle, rise);
    case TrackPieceKind::wall:
    case TrackPieceKind::pillar:
    case TrackPieceKind::quarterPipe: break;  // nothing drives on past these
    default: e.position = {0, 0, L}; break;
  }
  return e;
}

const MeshData& TrackPiece::ProvidedMesh() const {
  if (!built_) {
    mesh_ = Generate();
    built_ = true;
  }
  return mesh_;
}

void TrackPiece::Rebuild() {
  // The cache is dropped before Refresh, so a shape built during it comes from the new fields and
  // not the old mesh. The new revision tells holders of an earlier mesh that theirs is out of
  // date.
  built_ = false;
  ++revision_;
  Refresh();
}

bool TrackPiece::BuildShape(BuiltShape& out, Vec3 scale) const {
  // Every kit piece is a closed solid: it collides as one (see solid_shape.h).
  // A mesh that cannot be split (nothing but slivers) still collides as its skin.
  if (BuildSolidShape(ProvidedMesh(), scale, out)) return true;
  // SplitSolid returns no pieces for a concave mesh either, so curved pieces such as kickers come
  // this way too and collide as triangles.
  out = BuiltShape{};
  return BuildMeshShape(ProvidedMesh(), false, scale, out);
}

}  // namespace sky
