#include "platform/render/scenery.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/log.h"

namespace sky {

SKY_REGISTER(Scenery) {
  t.Field("style", &Scenery::style);
  t.Field("size", &Scenery::size);
  t.Field("height", &Scenery::height);
  t.Field("cells", &Scenery::cells);
  t.Field("count", &Scenery::count);
  t.Field("seed", &Scenery::seed);
}

namespace {

// Smooth value noise from an integer hash: the same land on every machine.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / 16777215.0f;
}
float Noise(float x, float y, int seed) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}
float Fbm(float x, float y, int seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(x, y, seed + i * 17) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Height of the land at (x, z), 0..1 of the relief, by style. The middle,
// under the tracks, is kept low so that nothing reaches up to them.
float LandHeight(const std::string& style, float x, float z, float size, int seed) {
  float u = x / size, v = z / size;
  float r = std::sqrt(u * u + v * v);
  if (style == "islands") {
    float n = Fbm(u * 9, v * 9, seed, 4);
    return std::max(0.0f, (n - 0.52f) * 2.6f) * (0.4f + r);
  }
  if (style == "canyon") {
    float n = Fbm(u * 6, v * 6, seed, 4);
    // The canyon winds along z under the tracks.
    float river = std::fabs(u - 0.06f * std::sin(v * 14.0f)) * 9.0f;
    float h = std::min(1.0f, n * 1.2f) * Smooth(0.05f, 0.5f, river);
    return std::floor(h * 5.0f) / 5.0f + 0.2f * Smooth(0.7f, 1.0f, std::fmod(h * 5.0f, 1.0f));  // terraces
  }
  if (style == "peaks") {
    float n = 1.0f - std::fabs(Fbm(u * 7, v * 7, seed, 5) * 2 - 1);  // ridges
    return n * n * Smooth(0.02f, 0.25f, std::fabs(u)) * (0.5f + r);
  }
  if (style == "valley") {
    float n = Fbm(u * 5, v * 5, seed, 4);
    float side = Smooth(0.02f, 0.3f, std::fabs(u - 0.04f * std::sin(v * 10.0f)));
    return 0.05f + n * side * 0.95f;
  }
  return 0;  // city: flat
}

void Grid(MeshData& m, const std::string& style, float size, float height, int cells, int seed) {
  int n = std::clamp(cells, 2, 256);
  float step = size / static_cast<float>(n);
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float x = -size * 0.5f + step * static_cast<float>(i), z = -size * 0.5f + step * static_cast<float>(j);
      float h = LandHeight(style, x, z, size, seed);
      m.positions.push_back(Vec3(x, h * height, z));
      // The sea sits at u 0.15 of the ramp; land climbs from the shore.
      float u = style == "islands" ? (h <= 0 ? 0.15f : 0.34f + 0.66f * std::min(1.0f, h * 1.5f)) : std::clamp(h, 0.0f, 1.0f);
      m.uvs.push_back(Vec2(std::clamp(u, 0.01f, 0.99f), 0.5f));
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      uint32_t a = base + static_cast<uint32_t>(j * (n + 1) + i), b = a + 1, c = a + static_cast<uint32_t>(n + 1), d = c + 1;
      // Seen from above, wound so that cross(b - a, c - a) points up.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

// A box of a tower: four facades tiled with windows every 16 m, a flat roof
// from the texture's dark corner.
void Tower(MeshData& m, Vec3 lo, Vec3 hi) {
  // The facade texture holds 8 windows across and 16 storeys up: 32 m by 64 m.
  const float tileW = 32, tileH = 64;
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c, d}) m.positions.push_back(p);
    for (int k = 0; k < 4; ++k) m.normals.push_back(n);
    for (Vec2 t : {ua, ub, uc, ud}) m.uvs.push_back(t);
    Vec3 x = glm::cross(b - a, c - a);
    if (glm::dot(x, n) >= 0) m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  };
  float w = hi.x - lo.x, d = hi.z - lo.z, h = hi.y - lo.y;
  float v0 = 0, v1 = h / tileH;
  quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1}, {0, v0}, {w / tileW, v0}, {w / tileW, v1}, {0, v1});
  quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, {0, v0}, {w / tileW, v0}, {w / tileW, v1}, {0, v1});
  quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0}, {0, v0}, {d / tileW, v0}, {d / tileW, v1}, {0, v1});
  quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0}, {0, v0}, {d / tileW, v0}, {d / tileW, v1}, {0, v1});
  Vec2 roof(0.005f, 0.995f);
  quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0}, roof, roof, roof, roof);
}

}  // namespace

MeshData Scenery::Build(const std::string& style, float size, float height, int cells, int count, int seed) {
  MeshData m;
  size = std::max(size, 1.0f);
  if (style == "clouds") {
    // Sheets of cloud lying flat at scattered heights: seen from the track
    // they drift under the car, and a fall goes through them.
    for (int i = 0; i < std::clamp(count, 0, 2000); ++i) {
      float x = (Hash(i, 1, seed) - 0.5f) * size, z = (Hash(i, 2, seed) - 0.5f) * size;
      float y = (Hash(i, 3, seed) - 0.5f) * height;
      float w = 60 + 120 * Hash(i, 4, seed), d = w * (0.4f + 0.3f * Hash(i, 5, seed));
      uint32_t base = static_cast<uint32_t>(m.positions.size());
      for (Vec3 p : {Vec3(x - w, y, z - d), Vec3(x + w, y, z - d), Vec3(x + w, y, z + d), Vec3(x - w, y, z + d)}) m.positions.push_back(p);
      for (Vec2 t : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) m.uvs.push_back(t);
      for (int k = 0; k < 4; ++k) m.normals.push_back(Vec3(0, 1, 0));
      m.indices.insert(m.indices.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
    }
    return m;
  }
  if (style == "city") {
    Grid(m, style, size, 0, 4, seed);
    m.RecalculateNormals();
    // Blocks of towers on a street grid; the tallest near the middle.
    int n = std::clamp(count, 1, 80);
    float block = size * 0.6f / static_cast<float>(n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        float cx = -size * 0.3f + block * (static_cast<float>(i) + 0.5f), cz = -size * 0.3f + block * (static_cast<float>(j) + 0.5f);
        if (Hash(i, j, seed + 5) < 0.25f) continue;  // a square or a park
        float r = std::sqrt(cx * cx + cz * cz) / (size * 0.3f);
        float h = height * (0.15f + 0.85f * Hash(i, j, seed) * Hash(i, j, seed) * std::max(0.2f, 1.0f - r));
        float fw = block * (0.3f + 0.25f * Hash(i, j, seed + 1)), fd = block * (0.3f + 0.25f * Hash(i, j, seed + 2));
        Tower(m, {cx - fw, 0, cz - fd}, {cx + fw, h, cz + fd});
      }
    return m;
  }
  if (style != "islands" && style != "canyon" && style != "peaks" && style != "valley") {
    log::Warn("scenery: unknown style \"", style, "\"; nothing is drawn");
    return m;
  }
  Grid(m, style, size, height, cells, seed);
  m.RecalculateNormals();
  return m;
}

void Scenery::Awake() {
  mesh_ = Build(style, size, height, cells, count, seed);
  ++revision_;
  // Land is flat shaded by the sky and the sun alike; it never casts onto the track.
  castShadows = false;
}

}  // namespace sky
