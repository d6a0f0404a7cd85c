#include "platform/physics/track_piece.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/math/track_kit.h"
#include "platform/physics/bullet_internal.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/solid_shape.h"

namespace sky {

SKY_REGISTER(TrackPiece) {
  RegisterEnum<TrackPieceKind>({{"straight", 0}, {"ramp", 1}, {"kicker", 2}, {"quarterPipe", 3},
                                {"loop", 4}, {"platform", 5}, {"wall", 6}, {"pillar", 7}});
  t.Field("kind", &TrackPiece::kind);
  t.Field("length", &TrackPiece::length);
  t.Field("width", &TrackPiece::width);
  t.Field("height", &TrackPiece::height);
  t.Field("thickness", &TrackPiece::thickness);
  t.Field("angle", &TrackPiece::angle);
  t.Field("radius", &TrackPiece::radius);
  t.Field("offset", &TrackPiece::offset);
  t.Field("segments", &TrackPiece::segments);
  t.Field("rails", &TrackPiece::rails);
}

namespace {
// A size that must be positive: a clear message and the default.
float Positive(const TrackPiece* p, const char* field, float v, float fallback) {
  if (v > 0 && std::isfinite(v)) return v;
  log::Error(p->gameObject()->name, ": TrackPiece.", field, " must be positive (got ", v, "); using ", fallback);
  return fallback;
}
}  // namespace

void TrackPiece::Awake() {
  if (static_cast<int>(kind) < 0 || static_cast<int>(kind) > 7) {
    log::Error(gameObject()->name, ": TrackPiece.kind ", static_cast<int>(kind), " is not a piece; using straight");
    kind = TrackPieceKind::straight;
  }
}

MeshData TrackPiece::Generate() const {
  MeshData m = GenerateShape();
  // Lane markings and kerbs line up with the piece's edges whatever its length.
  track_kit::SurfaceUVs(m, Positive(this, "width", width, 6));
  return m;
}

MeshData TrackPiece::GenerateShape() const {
  float L = Positive(this, "length", length, 10);
  float W = Positive(this, "width", width, 6);
  float H = Positive(this, "height", height, 2);
  float T = Positive(this, "thickness", thickness, 0.5f);
  float R = Positive(this, "radius", radius, 8);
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
  }
  return track_kit::Straight(L, W, T);
}

const MeshData& TrackPiece::ProvidedMesh() const {
  if (!built_) {
    mesh_ = Generate();
    built_ = true;
  }
  return mesh_;
}

void TrackPiece::Rebuild() {
  built_ = false;
  ++revision_;
  Refresh();
}

bool TrackPiece::BuildShape(BuiltShape& out, Vec3 scale) const {
  // Every kit piece is a closed solid: it collides as one (see solid_shape.h).
  // A mesh that cannot be split (nothing but slivers) still collides as its skin.
  if (BuildSolidShape(ProvidedMesh(), scale, out)) return true;
  out = BuiltShape{};
  return BuildMeshShape(ProvidedMesh(), false, scale, out);
}

}  // namespace sky
