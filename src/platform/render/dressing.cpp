#include "platform/render/dressing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_asset.h"

namespace sky {

SKY_REGISTER(Dressing) {
  t.Field("model", &Dressing::model);
  t.Field("count", &Dressing::count);
  t.Field("area", &Dressing::area);
  t.Field("keepOut", &Dressing::keepOut);
  t.Field("minScale", &Dressing::minScale);
  t.Field("maxScale", &Dressing::maxScale);
  t.Field("minHeight", &Dressing::minHeight);
  t.Field("maxHeight", &Dressing::maxHeight);
  t.Field("land", &Dressing::land);
  t.Field("seed", &Dressing::seed);
}

namespace {

// Our own small generator: the same seed places the same world on every
// machine, whatever the standard library's distributions do.
struct Rng {
  uint32_t s;
  explicit Rng(int seed) : s(static_cast<uint32_t>(seed) * 2654435761u + 0x9e3779b9u) {}
  float operator()() {  // 0..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
};

}  // namespace

bool Dressing::HeightAt(const MeshData& g, float x, float z, float& y) {
  bool found = false;
  for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
    const Vec3 &a = g.positions[g.indices[t]], &b = g.positions[g.indices[t + 1]], &c = g.positions[g.indices[t + 2]];
    if (x < std::min({a.x, b.x, c.x}) || x > std::max({a.x, b.x, c.x}) || z < std::min({a.z, b.z, c.z}) ||
        z > std::max({a.z, b.z, c.z}))
      continue;
    float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::fabs(d) < 1e-9f) continue;  // seen edge on from above: a wall, not ground
    float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    float w = 1 - u - v;
    if (u < -1e-5f || v < -1e-5f || w < -1e-5f) continue;
    float h = u * a.y + v * b.y + w * c.y;
    // Where surfaces overlap (a tower's roof over the street) the top one is the ground.
    if (!found || h > y) y = h;
    found = true;
  }
  return found;
}

MeshData Dressing::Scatter(const MeshData& piece, const MeshData* ground, int count, Vec4 area, float keepOut,
                           float minScale, float maxScale, float minHeight, float maxHeight, int seed) {
  MeshData out;
  if (piece.empty() || count <= 0) return out;
  Rng rng(seed);
  float x0 = std::min(area.x, area.z), x1 = std::max(area.x, area.z);
  float z0 = std::min(area.y, area.w), z1 = std::max(area.y, area.w);
  float reach = std::max(std::fabs(x0), std::fabs(x1));
  keepOut = std::clamp(keepOut, 0.0f, reach);
  // A bounded number of tries: land that allows none gives none, not a hang.
  int placed = 0;
  for (int tries = 0; placed < count && tries < count * 20; ++tries) {
    // Thicker near the course: the distance out from x = 0 grows with the
    // square of a uniform number.
    float r = rng(), side = rng() < 0.5f ? -1.0f : 1.0f;
    float x = side * (keepOut + (reach - keepOut) * r * r);
    float z = z0 + (z1 - z0) * rng();
    float yaw = rng() * 2 * math::kPi, k = minScale + (maxScale - minScale) * rng();
    if (x < x0 || x > x1) continue;
    float y = 0;
    if (ground && !HeightAt(*ground, x, z, y)) continue;
    if (y < minHeight || y > maxHeight) continue;
    Mat4 m = glm::translate(Mat4(1), Vec3(x, y, z)) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) * glm::scale(Mat4(1), Vec3(k));
    out.Append(piece, m);
    ++placed;
  }
  return out;
}

void Dressing::Awake() {
  // Far scenery is lit by the sky and the sun alike; it never casts onto the track.
  castShadows = false;
  if (model.empty()) {
    log::Warn(gameObject()->name, ": Dressing has no model; nothing is placed");
    return;
  }
  piece_ = Assets::Load<MeshAsset>(model);
  if (!piece_) {
    log::Warn(gameObject()->name, ": Dressing model \"", model, "\" did not load; nothing is placed");
    return;
  }
  placed_ = false;
}

const MeshData& Dressing::ProvidedMesh() const {
  Place();
  return mesh_;
}

uint64_t Dressing::MeshRevision() const {
  Place();
  return revision_;
}

void Dressing::Place() const {
  if (placed_) return;
  placed_ = true;
  // The land's surface, brought into this object's space.
  MeshData ground;
  const MeshData* g = nullptr;
  float lo = minHeight, hi = maxHeight;
  if (GameObject* l = land.get()) {
    const MeshData* src = nullptr;
    if (auto* r = l->GetComponent<MeshRenderer>()) src = r->ResolveMesh();
    if (src && !src->empty()) {
      Mat4 toHere = glm::inverse(transform()->localToWorldMatrix()) * l->transform()->localToWorldMatrix();
      ground.Append(*src, toHere);
      g = &ground;
      // Heights are the land's own: bring the limits along with it.
      lo += toHere[3][1];
      hi += toHere[3][1];
    } else {
      log::Warn(gameObject()->name, ": Dressing land '", l->name, "' has no mesh yet; copies stand on y = 0");
    }
  }
  mesh_ = Scatter(piece_->data, g, count, area, keepOut, minScale, maxScale, lo, hi, seed);
  piece_.reset();
  ++revision_;
}

}  // namespace sky
