#include "platform/math/primitives.h"

#include <array>
#include <map>
#include <memory>

#include "platform/math/math.h"

namespace sky::primitives {
namespace {

uint32_t Vertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Two triangles over a, b, c, d, where cross(b - a, d - a) is the outward side.
void Quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A flat-shaded quad face from four corners in any winding: the face is
// turned so that it looks away from `inside`.
void Face(MeshData& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 inside) {
  Vec3 n = glm::cross(p1 - p0, p3 - p0);
  if (glm::dot(n, (p0 + p1 + p2 + p3) * 0.25f - inside) < 0) {
    std::swap(p1, p3);
    n = -n;
  }
  n = math::Normalize(n);
  uint32_t a = Vertex(m, p0, n, {0, 0}), b = Vertex(m, p1, n, {1, 0});
  uint32_t c = Vertex(m, p2, n, {1, 1}), d = Vertex(m, p3, n, {0, 1});
  Quad(m, a, b, c, d);
}

// A six-sided solid from its corners: bottom 0-3, top 4-7, in the same order
// around the solid. Good for wedges and tapered cabins as well as boxes.
void Hexahedron(MeshData& m, const std::array<Vec3, 8>& c) {
  Vec3 centre(0);
  for (auto& p : c) centre += p;
  centre /= 8.0f;
  Face(m, c[0], c[1], c[2], c[3], centre);
  Face(m, c[4], c[5], c[6], c[7], centre);
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    Face(m, c[i], c[j], c[j + 4], c[i + 4], centre);
  }
}

std::array<Vec3, 8> Box(Vec3 lo, Vec3 hi) {
  return {Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(lo.x, lo.y, hi.z),
          Vec3(lo.x, hi.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)};
}

// Rings of a surface of revolution about y: ring r has `segments` + 1
// vertices (the seam is doubled so the texture wraps cleanly).
void Revolve(MeshData& m, int segments, const std::vector<Vec3>& profile /* (radius, y, normal angle) */,
             const std::vector<float>& v) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  int cols = segments + 1;
  for (size_t r = 0; r < profile.size(); ++r) {
    float radius = profile[r].x, y = profile[r].y, na = profile[r].z;
    for (int s = 0; s <= segments; ++s) {
      float phi = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 dir(std::cos(phi), 0, std::sin(phi));
      Vec3 n = dir * std::cos(na) + Vec3(0, std::sin(na), 0);
      Vertex(m, dir * radius + Vec3(0, y, 0), n, {static_cast<float>(s) / static_cast<float>(segments), v[r]});
    }
  }
  for (size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + static_cast<uint32_t>(r * cols + s);
      uint32_t below = a + static_cast<uint32_t>(cols);
      // Going round (+s) turns towards +z at phi = 0 and going down a ring
      // points to -y: cross of the two is outward.
      Quad(m, a, a + 1, below + 1, below);
    }
}

void Disc(MeshData& m, float radius, float y, int segments, bool up) {
  Vec3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t c = Vertex(m, Vec3(0, y, 0), n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float phi = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vertex(m, Vec3(std::cos(phi) * radius, y, std::sin(phi) * radius), n,
           {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t p = first + static_cast<uint32_t>(s);
    if (up) m.indices.insert(m.indices.end(), {c, p + 1, p});
    else m.indices.insert(m.indices.end(), {c, p, p + 1});
  }
}

}  // namespace

MeshData Cube(Vec3 size) {
  MeshData m;
  Hexahedron(m, Box(-size * 0.5f, size * 0.5f));
  return m;
}

MeshData Plane(float size, int subdivisions) {
  MeshData m;
  int n = std::max(1, subdivisions);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(n), v = static_cast<float>(j) / static_cast<float>(n);
      Vertex(m, Vec3((u - 0.5f) * size, 0, (v - 0.5f) * size), Vec3(0, 1, 0), {u, v});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      uint32_t a = static_cast<uint32_t>(j * (n + 1) + i);
      uint32_t up = a + static_cast<uint32_t>(n + 1);
      // +z then +x: cross(z, x) = y, facing up.
      Quad(m, a, up, up + 1, a + 1);
    }
  return m;
}

MeshData Sphere(float radius, int segments, int rings) {
  MeshData m;
  rings = std::max(2, rings);
  std::vector<Vec3> profile;
  std::vector<float> v;
  for (int r = 0; r <= rings; ++r) {
    float theta = math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back(Vec3(std::sin(theta) * radius, std::cos(theta) * radius, math::kPi * 0.5f - theta));
    v.push_back(1.0f - static_cast<float>(r) / static_cast<float>(rings));
  }
  Revolve(m, std::max(3, segments), profile, v);
  return m;
}

MeshData Cylinder(float radius, float height, int segments) {
  MeshData m;
  segments = std::max(3, segments);
  Revolve(m, segments, {Vec3(radius, height * 0.5f, 0), Vec3(radius, -height * 0.5f, 0)}, {1.0f, 0.0f});
  Disc(m, radius, height * 0.5f, segments, true);
  Disc(m, radius, -height * 0.5f, segments, false);
  return m;
}

MeshData Capsule(float radius, float height, int segments, int rings) {
  MeshData m;
  rings = std::max(1, rings / 2) * 2;
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vec3> profile;
  std::vector<float> v;
  auto ring = [&](int r, float offset) {
    float theta = math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    float y = std::cos(theta) * radius + offset;
    profile.push_back(Vec3(std::sin(theta) * radius, y, math::kPi * 0.5f - theta));
    v.push_back(0.5f + y / std::max(height, 1e-4f));
  };
  for (int r = 0; r <= rings / 2; ++r) ring(r, half);
  for (int r = rings / 2; r <= rings; ++r) ring(r, -half);
  Revolve(m, std::max(3, segments), profile, v);
  return m;
}

MeshData CarBody() {
  MeshData m;
  // Lower body: a wedge, a little lower at the nose.
  Hexahedron(m, {Vec3(-0.9f, 0.3f, -2.1f), Vec3(0.9f, 0.3f, -2.1f), Vec3(0.9f, 0.3f, 2.1f), Vec3(-0.9f, 0.3f, 2.1f),
                 Vec3(-0.9f, 0.9f, -2.1f), Vec3(0.9f, 0.9f, -2.1f), Vec3(0.88f, 0.75f, 2.1f), Vec3(-0.88f, 0.75f, 2.1f)});
  // Cabin: tapered towards the roof, windscreen raked back.
  Hexahedron(m, {Vec3(-0.82f, 0.9f, -1.45f), Vec3(0.82f, 0.9f, -1.45f), Vec3(0.82f, 0.85f, 0.75f), Vec3(-0.82f, 0.85f, 0.75f),
                 Vec3(-0.68f, 1.45f, -1.15f), Vec3(0.68f, 1.45f, -1.15f), Vec3(0.68f, 1.45f, -0.05f), Vec3(-0.68f, 1.45f, -0.05f)});
  // Rear spoiler on two posts: a stunt car wants one.
  Hexahedron(m, Box(Vec3(-0.85f, 1.12f, -2.15f), Vec3(0.85f, 1.18f, -1.75f)));
  Hexahedron(m, Box(Vec3(-0.6f, 0.9f, -2.0f), Vec3(-0.5f, 1.12f, -1.9f)));
  Hexahedron(m, Box(Vec3(0.5f, 0.9f, -2.0f), Vec3(0.6f, 1.12f, -1.9f)));
  return m;
}

MeshData Wheel(float radius, float width, int segments) {
  MeshData m;
  MeshData tyre = Cylinder(radius, width, segments);
  MeshData hub = Cylinder(radius * 0.55f, width * 1.1f, segments);
  // Lay the y-axis cylinders on their side: the axle becomes x.
  Mat4 toX = glm::mat4_cast(math::AngleAxis(90, Vec3(0, 0, 1)));
  m.Append(tyre, toX);
  m.Append(hub, toX);
  return m;
}

const MeshData* Find(const std::string& name) {
  static std::map<std::string, std::unique_ptr<MeshData>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second.get();
  MeshData m;
  if (name == "cube") m = Cube();
  else if (name == "plane") m = Plane();
  else if (name == "sphere") m = Sphere();
  else if (name == "cylinder") m = Cylinder();
  else if (name == "capsule") m = Capsule();
  else if (name == "car_body") m = CarBody();
  else if (name == "wheel") m = Wheel();
  else return nullptr;
  auto& slot = cache[name];
  slot = std::make_unique<MeshData>(std::move(m));
  return slot.get();
}

}  // namespace sky::primitives
