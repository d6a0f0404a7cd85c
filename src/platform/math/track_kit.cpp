#include "platform/math/track_kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sky::track_kit {

namespace {

// A flat face with its own vertices; turned to face `outward` (a direction
// away from the solid) whatever order the corners came in.
void Quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, n) < 1e-12f) n = glm::cross(c - a, d - a);
  if (glm::dot(n, n) < 1e-12f) return;  // degenerate: nothing to draw or hit
  if (glm::dot(n, outward) < 0) {
    std::swap(b, d);
    n = -n;
  }
  n = glm::normalize(n);
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  const Vec3 p[4] = {a, b, c, d};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(p[i]);
    m.normals.push_back(n);
    m.uvs.push_back(uv[i]);
  }
  // Corners that meet (a wedge's tip, a cap's centre) leave one triangle.
  auto tri = [&](uint32_t i, uint32_t j, uint32_t k) {
    Vec3 x = glm::cross(p[j] - p[i], p[k] - p[i]);
    if (glm::dot(x, x) < 1e-12f) return;
    m.indices.insert(m.indices.end(), {base + i, base + j, base + k});
  };
  tri(0, 1, 2);
  tri(0, 2, 3);
}

MeshData Box(Vec3 lo, Vec3 hi) {
  MeshData m;
  auto P = [&](int x, int y, int z) { return Vec3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z); };
  Quad(m, P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1), Vec3(-1, 0, 0));
  Quad(m, P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1), Vec3(1, 0, 0));
  Quad(m, P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), Vec3(0, -1, 0));
  Quad(m, P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1), Vec3(0, 1, 0));
  Quad(m, P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), Vec3(0, 0, -1));
  Quad(m, P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1), Vec3(0, 0, 1));
  return m;
}

// A solid under a profile: `top` is a list of (z, y) points with z not
// decreasing, the solid fills from it down to y = `base`, across x in
// [-width/2, width/2].
MeshData UnderProfile(const std::vector<Vec2>& top, float base, float width) {
  MeshData m;
  float hx = width * 0.5f;
  for (size_t i = 0; i + 1 < top.size(); ++i) {
    Vec2 p = top[i], q = top[i + 1];
    Vec3 dir(0, q.y - p.y, q.x - p.x);
    Vec3 up = glm::cross(Vec3(1, 0, 0), dir);  // the surface's outward side
    Quad(m, {-hx, p.y, p.x}, {hx, p.y, p.x}, {hx, q.y, q.x}, {-hx, q.y, q.x}, up);
    for (float sx : {-hx, hx}) Quad(m, {sx, base, p.x}, {sx, p.y, p.x}, {sx, q.y, q.x}, {sx, base, q.x}, {sx, 0, 0});
  }
  Vec2 first = top.front(), last = top.back();
  Quad(m, {-hx, base, first.x}, {hx, base, first.x}, {hx, base, last.x}, {-hx, base, last.x}, {0, -1, 0});
  if (first.y > base)
    Quad(m, {-hx, base, first.x}, {hx, base, first.x}, {hx, first.y, first.x}, {-hx, first.y, first.x}, {0, 0, -1});
  if (last.y > base)
    Quad(m, {-hx, base, last.x}, {hx, base, last.x}, {hx, last.y, last.x}, {-hx, last.y, last.x}, {0, 0, 1});
  return m;
}

std::vector<Vec2> Arc(float radius, float angleDeg, int segments) {
  std::vector<Vec2> pts;
  int n = std::max(segments, 1);
  for (int i = 0; i <= n; ++i) {
    float a = angleDeg * math::kDeg2Rad * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({radius * std::sin(a), radius * (1 - std::cos(a))});
  }
  return pts;
}

}  // namespace

MeshData Straight(float length, float width, float thickness) {
  return Box({-width * 0.5f, -thickness, 0}, {width * 0.5f, 0, length});
}

MeshData Ramp(float length, float width, float height) { return UnderProfile({{0, 0}, {length, height}}, 0, width); }

MeshData Kicker(float length, float width, float angle, int segments) {
  angle = std::clamp(angle, 1.0f, 89.0f);
  float radius = length / std::sin(angle * math::kDeg2Rad);
  return UnderProfile(Arc(radius, angle, segments), 0, width);
}

MeshData QuarterPipe(float radius, float width, float angle, float thickness, int segments) {
  angle = std::clamp(angle, 1.0f, 90.0f);
  std::vector<Vec2> top = Arc(radius, angle, segments);
  // A deck behind the lip so that the solid is closed and has a back.
  top.push_back({top.back().x + std::max(thickness, 0.01f), top.back().y});
  return UnderProfile(top, 0, width);
}

namespace {
constexpr float kLoopRailHeight = 0.7f;  // metres above the band
constexpr float kLoopRailWidth = 0.3f;   // metres, outside the lane's width
// The helical loop's frame: `a` the cylinder's axis, `c` the forward
// direction in the plane of the circle. The entry heading (+z) makes the
// angle alpha with that plane.
struct LoopFrame {
  float alpha;
  Vec3 a, c;
  LoopFrame(float radius, float offset) {
    // Sideways shift per turn along x; the axial shift is offset / cos(alpha).
    alpha = std::atan2(offset, 2 * math::kPi * radius);
    a = Vec3(std::cos(alpha), 0, std::sin(alpha));
    c = Vec3(-std::sin(alpha), 0, std::cos(alpha));
  }
  // The lane's centre after turning `phi` radians.
  Vec3 Centre(float radius, float phi) const {
    return radius * std::sin(phi) * c + radius * (1 - std::cos(phi)) * Vec3(0, 1, 0) + radius * phi * std::tan(alpha) * a;
  }
};
}  // namespace

Vec3 LoopExit(float radius, float offset) {
  LoopFrame f(radius, offset);
  return f.Centre(radius, 2 * math::kPi);
}

MeshData Loop(float radius, float width, float offset, float thickness, int segments, bool rails) {
  MeshData m;
  LoopFrame f(radius, offset);
  int n = std::max(segments, 8);
  float hw = width * 0.5f, th = std::max(thickness, 0.01f);
  Vec3 axisPoint(0, radius, 0);
  // At turn phi: the lane centre, the across direction (in the surface,
  // square to the path) and the surface's inward normal (towards the axis).
  auto frameAt = [&](float phi, Vec3& centre, Vec3& across, Vec3& inward) {
    centre = f.Centre(radius, phi);
    Vec3 tangent = glm::normalize(std::cos(phi) * f.c + std::sin(phi) * Vec3(0, 1, 0) + std::tan(f.alpha) * f.a);
    Vec3 onAxis = axisPoint + glm::dot(centre - axisPoint, f.a) * f.a;
    inward = glm::normalize(onAxis - centre);
    across = glm::normalize(glm::cross(inward, tangent));
  };
  for (int i = 0; i < n; ++i) {
    float p0 = 2 * math::kPi * static_cast<float>(i) / static_cast<float>(n);
    float p1 = 2 * math::kPi * static_cast<float>(i + 1) / static_cast<float>(n);
    Vec3 c0, s0, in0, c1, s1, in1;
    frameAt(p0, c0, s0, in0);
    frameAt(p1, c1, s1, in1);
    Vec3 a0 = c0 - s0 * hw, b0 = c0 + s0 * hw, a1 = c1 - s1 * hw, b1 = c1 + s1 * hw;
    Vec3 o0 = -in0 * th, o1 = -in1 * th;  // outward by the thickness
    Vec3 in = glm::normalize(in0 + in1);
    Quad(m, a0, b0, b1, a1, in);                          // driving surface
    Quad(m, a0 + o0, b0 + o0, b1 + o1, a1 + o1, -in);     // underside
    Quad(m, a0, a1, a1 + o1, a0 + o0, -(s0 + s1));        // edges
    Quad(m, b0, b1, b1 + o1, b0 + o0, s0 + s1);
    if (i == 0) Quad(m, a0, b0, b0 + o0, a0 + o0, -glm::cross(s0, in0));
    if (i == n - 1) Quad(m, a1, b1, b1 + o1, a1 + o1, glm::cross(s1, in1));
    // A rail along each edge, so that a car that slides across the band is
    // held in its lane and leaves straight, clear of the entry beside it.
    for (float side : {-1.0f, 1.0f}) {
      if (!rails) break;
      Vec3 e0 = c0 + s0 * (side * hw), e1 = c1 + s1 * (side * hw);
      Vec3 w0 = s0 * (side * kLoopRailWidth), w1 = s1 * (side * kLoopRailWidth);
      Vec3 h0 = in0 * kLoopRailHeight, h1 = in1 * kLoopRailHeight;
      Vec3 out = s0 * side;
      Quad(m, e0, e1, e1 + h1, e0 + h0, -out);                            // the face the car meets
      Quad(m, e0 + w0, e1 + w1, e1 + w1 + h1, e0 + w0 + h0, out);         // the back
      Quad(m, e0 + h0, e1 + h1, e1 + w1 + h1, e0 + w0 + h0, in0 + in1);   // the top
      Quad(m, e0, e1, e1 + w1, e0 + w0, -(in0 + in1));                    // on the band
      if (i == 0) Quad(m, e0, e0 + w0, e0 + w0 + h0, e0 + h0, -glm::cross(s0, in0));
      if (i == n - 1) Quad(m, e1, e1 + w1, e1 + w1 + h1, e1 + h1, glm::cross(s1, in1));
    }
  }
  return m;
}

MeshData Platform(float length, float width, float height) {
  return Box({-width * 0.5f, 0, 0}, {width * 0.5f, std::max(height, 0.01f), length});
}

MeshData Wall(float width, float height, float thickness) {
  return Box({-width * 0.5f, 0, 0}, {width * 0.5f, height, std::max(thickness, 0.01f)});
}

MeshData Pillar(float radius, float height, int segments) {
  MeshData m;
  int n = std::max(segments, 3);
  Vec3 top(0, height, 0), bottom(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * math::kPi * static_cast<float>(i) / static_cast<float>(n);
    float a1 = 2 * math::kPi * static_cast<float>(i + 1) / static_cast<float>(n);
    Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    Vec3 p0 = d0 * radius, p1 = d1 * radius;
    Quad(m, p0, p1, p1 + Vec3(0, height, 0), p0 + Vec3(0, height, 0), d0 + d1);
    // Caps as thin quads that fold to triangles (two corners on the centre).
    Quad(m, top, p0 + Vec3(0, height, 0), p1 + Vec3(0, height, 0), top, {0, 1, 0});
    Quad(m, bottom, p0, p1, bottom, {0, -1, 0});
  }
  return m;
}

void SurfaceUVs(MeshData& m, float width, float tile) {
  width = std::max(width, 0.01f);
  tile = std::max(tile, 0.01f);
  m.uvs.resize(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    if (std::fabs(n.x) > 0.7f) m.uvs[i] = Vec2(0.02f, (p.z + p.y) / tile);
    else m.uvs[i] = Vec2(p.x / width + 0.5f, p.z / tile);
  }
}

}  // namespace sky::track_kit
