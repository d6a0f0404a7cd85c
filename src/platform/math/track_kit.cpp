#include "platform/math/track_kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/math.h"

namespace sky::track_kit {

namespace {

// A flat face with its own vertices; turned to face `outward` (a direction
// away from the solid) whatever order the corners came in.
void QuadUV(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud, Vec3 outward) {
  Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, n) < 1e-12f) n = glm::cross(c - a, d - a);
  if (glm::dot(n, n) < 1e-12f) return;  // degenerate: nothing to draw or hit
  if (glm::dot(n, outward) < 0) {
    std::swap(b, d);
    std::swap(ub, ud);
    n = -n;
  }
  n = glm::normalize(n);
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  const Vec3 p[4] = {a, b, c, d};
  const Vec2 uv[4] = {ua, ub, uc, ud};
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

// A flat face with its own vertices; turned to face `outward` (a direction
// away from the solid) whatever order the corners came in.
void Quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  QuadUV(m, a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, outward);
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

namespace {

// One station of a swept band: where the centre line is and which way the
// surface's across and up point there.
struct Station {
  Vec3 centre, right, up, tangent;
};

// The station for a centre line point and its direction, the surface leaning
// `bank` degrees about the direction (positive: the right edge down).
Station StationAt(Vec3 centre, Vec3 tangent, float bank) {
  Station s;
  s.centre = centre;
  s.tangent = glm::normalize(tangent);
  Vec3 flat(s.tangent.z, 0, -s.tangent.x);
  // Straight up or down (never on a drivable piece): any across will do.
  s.right = glm::dot(flat, flat) > 1e-10f ? glm::normalize(flat) : Vec3(1, 0, 0);
  s.up = glm::normalize(glm::cross(s.tangent, s.right));
  float b = bank * math::kDeg2Rad;
  Vec3 r = std::cos(b) * s.right - std::sin(b) * s.up;
  Vec3 u = std::cos(b) * s.up + std::sin(b) * s.right;
  s.right = r;
  s.up = u;
  return s;
}

// A band swept along the stations: `profile` is the driving surface's cross
// section, (across, up) points from the left edge to the right; the band's
// underside lies `thickness` below it, square to the section. Closed at both
// ends, so every piece is a solid.
void SweepBand(MeshData& m, const std::vector<Station>& st, const std::vector<Vec2>& profile, float thickness) {
  size_t n = profile.size();
  if (st.size() < 2 || n < 2) return;
  // Each profile point's normal in the section: the left-hand perpendicular
  // of the way the profile runs there (up, for a flat one).
  std::vector<Vec2> normal(n);
  for (size_t j = 0; j < n; ++j) {
    Vec2 d = profile[std::min(j + 1, n - 1)] - profile[j > 0 ? j - 1 : 0];
    float l = glm::length(d);
    normal[j] = l > 1e-6f ? Vec2(-d.y, d.x) / l : Vec2(0, 1);
  }
  // Texture coordinates follow the band, not the world: u across the surface
  // (0 at the left edge, 1 at the right), v along the centre line in
  // 4-metre repeats, so lane markings bend with the road.
  std::vector<float> u(n, 0), v(st.size(), 0);
  for (size_t j = 1; j < n; ++j) u[j] = u[j - 1] + glm::length(profile[j] - profile[j - 1]);
  for (size_t j = 0; j < n; ++j) u[j] /= std::max(u[n - 1], 1e-6f);
  for (size_t i = 1; i < st.size(); ++i) v[i] = v[i - 1] + glm::length(st[i].centre - st[i - 1].centre) / 4.0f;
  auto at = [&](const Station& s, Vec2 p) { return s.centre + p.x * s.right + p.y * s.up; };
  auto dir = [&](const Station& s, Vec2 d) { return d.x * s.right + d.y * s.up; };
  std::vector<std::vector<Vec3>> top(st.size()), bottom(st.size());
  for (size_t i = 0; i < st.size(); ++i)
    for (size_t j = 0; j < n; ++j) {
      top[i].push_back(at(st[i], profile[j]));
      bottom[i].push_back(at(st[i], profile[j] - normal[j] * thickness));
    }
  for (size_t i = 0; i + 1 < st.size(); ++i) {
    for (size_t j = 0; j + 1 < n; ++j) {
      Vec2 mid = normal[j] + normal[j + 1];
      Vec3 out = dir(st[i], mid) + dir(st[i + 1], mid);
      Vec2 a(u[j], v[i]), b(u[j + 1], v[i]), c(u[j + 1], v[i + 1]), d(u[j], v[i + 1]);
      QuadUV(m, top[i][j], top[i][j + 1], top[i + 1][j + 1], top[i + 1][j], a, b, c, d, out);
      QuadUV(m, bottom[i][j], bottom[i][j + 1], bottom[i + 1][j + 1], bottom[i + 1][j], a, b, c, d, -out);
    }
    // The edges show the kerb band's stripes.
    Vec2 e0(0.02f, v[i]), e1(0.02f, v[i + 1]);
    Vec2 left = profile[0] - profile[1], right = profile[n - 1] - profile[n - 2];
    QuadUV(m, top[i][0], top[i + 1][0], bottom[i + 1][0], bottom[i][0], e0, e1, e1, e0,
           dir(st[i], left) + dir(st[i + 1], left));
    QuadUV(m, top[i][n - 1], top[i + 1][n - 1], bottom[i + 1][n - 1], bottom[i][n - 1], e0, e1, e1, e0,
           dir(st[i], right) + dir(st[i + 1], right));
  }
  size_t last = st.size() - 1;
  for (size_t j = 0; j + 1 < n; ++j) {
    Quad(m, top[0][j], top[0][j + 1], bottom[0][j + 1], bottom[0][j], -st[0].tangent);
    Quad(m, top[last][j], top[last][j + 1], bottom[last][j + 1], bottom[last][j], st[last].tangent);
  }
}

std::vector<Vec2> FlatProfile(float width) { return {{-width * 0.5f, 0}, {width * 0.5f, 0}}; }

// 0 at the ends, 1 from `ramp` in to `ramp` from the end, smooth between.
float Plateau(float t, float ramp) {
  float e = std::clamp(std::min(t, 1 - t) / ramp, 0.0f, 1.0f);
  return e * e * (3 - 2 * e);
}

// A level start and finish for a climb: the share of `rise` at t.
float Climb(float t) { return 0.5f * (1 - std::cos(math::kPi * t)); }

int StepsFor(float degrees, int segments) {
  return std::clamp(std::max(segments, static_cast<int>(std::ceil(std::fabs(degrees) / 5.0f))), 2, 1024);
}

}  // namespace

MeshData Turn(float radius, float angle, float width, float thickness, float bank, float rise, int segments) {
  MeshData m;
  float s = angle < 0 ? -1.0f : 1.0f;
  float total = std::clamp(std::fabs(angle), 1.0f, 1080.0f) * math::kDeg2Rad;
  // The bank eases in over a quarter of the bend: steps fine enough that it
  // turns by no more than a degree from one to the next, or the twisted
  // quads leave ridges across the lane.
  int n = std::max(StepsFor(total * math::kRad2Deg, segments),
                   std::min(1024, static_cast<int>(std::ceil(6 * std::fabs(bank)))));
  std::vector<Station> st;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n), phi = total * t;
    Vec3 c = TurnCentre(radius, angle, rise, t);
    Vec3 d(s * radius * std::sin(phi) * total, rise * 0.5f * math::kPi * std::sin(math::kPi * t),
           radius * std::cos(phi) * total);
    st.push_back(StationAt(c, d, s * bank * Plateau(t, 0.25f)));
  }
  SweepBand(m, st, FlatProfile(width), std::max(thickness, 0.01f));
  return m;
}

Vec3 TurnCentre(float radius, float angle, float rise, float t) {
  float s = angle < 0 ? -1.0f : 1.0f;
  float phi = std::clamp(std::fabs(angle), 1.0f, 1080.0f) * math::kDeg2Rad * t;
  return {s * radius * (1 - std::cos(phi)), rise * Climb(t), radius * std::sin(phi)};
}

Vec3 HillCentre(float length, float height, float t) {
  return {0, height * 0.5f * (1 - std::cos(2 * math::kPi * t)), length * t};
}

ExitFrame TurnExit(float radius, float angle, float rise) {
  float s = angle < 0 ? -1.0f : 1.0f;
  float total = std::clamp(std::fabs(angle), 1.0f, 1080.0f);
  float phi = total * math::kDeg2Rad;
  ExitFrame e;
  e.position = Vec3(s * radius * (1 - std::cos(phi)), rise, radius * std::sin(phi));
  e.yaw = s * total;
  return e;
}

MeshData Hill(float length, float width, float thickness, float height, int segments) {
  MeshData m;
  int n = std::clamp(segments, 8, 512);
  std::vector<Station> st;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    Vec3 c = HillCentre(length, height, t);
    Vec3 d(0, height * math::kPi * std::sin(2 * math::kPi * t), length);
    st.push_back(StationAt(c, d, 0));
  }
  SweepBand(m, st, FlatProfile(width), std::max(thickness, 0.01f));
  return m;
}

MeshData HalfPipe(float length, float width, float radius, float angle, float thickness, int segments) {
  MeshData m;
  angle = std::clamp(angle, 1.0f, 90.0f);
  int k = std::clamp(segments / 2, 2, 128);
  std::vector<Vec2> wall;  // the right wall, from the floor up
  for (int i = 0; i <= k; ++i) {
    float a = angle * math::kDeg2Rad * static_cast<float>(i) / static_cast<float>(k);
    wall.push_back({width * 0.5f + radius * std::sin(a), radius * (1 - std::cos(a))});
  }
  std::vector<Vec2> profile;
  for (int i = k; i >= 0; --i) profile.push_back({-wall[i].x, wall[i].y});
  profile.insert(profile.end(), wall.begin(), wall.end());
  std::vector<Station> st = {StationAt({0, 0, 0}, {0, 0, 1}, 0), StationAt({0, 0, length}, {0, 0, 1}, 0)};
  SweepBand(m, st, profile, std::max(thickness, 0.01f));
  return m;
}

float SplitLaneOffset(float width, float gap, float t) { return width * 0.25f + gap * 0.5f * Plateau(t, 1.0f / 3.0f); }

MeshData Split(float length, float width, float gap, float thickness, int segments) {
  MeshData m;
  int n = std::clamp(segments, 8, 512);
  for (float side : {-1.0f, 1.0f}) {
    std::vector<Station> st;
    for (int i = 0; i <= n; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(n), h = 1e-3f;
      float x = side * SplitLaneOffset(width, gap, t);
      float dx = side * (SplitLaneOffset(width, gap, std::min(t + h, 1.0f)) - SplitLaneOffset(width, gap, std::max(t - h, 0.0f)));
      float dz = length * (std::min(t + h, 1.0f) - std::max(t - h, 0.0f));
      st.push_back(StationAt({x, 0, length * t}, {dx, 0, dz}, 0));
    }
    SweepBand(m, st, FlatProfile(width * 0.5f), std::max(thickness, 0.01f));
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
