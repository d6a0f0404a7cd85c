#include "platform/physics/solid_shape.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_internal.h"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <LinearMath/btConvexHullComputer.h>

namespace sky {

namespace {

// A flat face of the mesh: two triangles that share an edge and a plane make
// one quad, as the kit writes its faces; anything else stays a triangle.
struct Face {
  std::vector<Vec3> corners;
  Vec3 normal{0, 1, 0};  // outward
  Vec3 centre{0};
};

Vec3 TriNormal(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = glm::cross(b - a, c - a);
  float l = glm::length(n);
  return l > 1e-12f ? n / l : Vec3(0);
}

std::vector<Face> FacesOf(const MeshData& m, Vec3 scale) {
  std::vector<Face> faces;
  size_t n = m.indices.size() / 3, count = m.positions.size();
  auto P = [&](uint32_t i) { return m.positions[i] * scale; };
  for (size_t t = 0; t < n; ++t) {
    uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
    if (a >= count || b >= count || c >= count) continue;
    Vec3 nrm = TriNormal(P(a), P(b), P(c));
    if (glm::dot(nrm, nrm) == 0) continue;
    Face f;
    f.corners = {P(a), P(b), P(c)};
    f.normal = nrm;
    if (t + 1 < n) {
      uint32_t a2 = m.indices[3 * t + 3], b2 = m.indices[3 * t + 4], c2 = m.indices[3 * t + 5];
      if (a2 == a && b2 == c && c2 < count && glm::dot(TriNormal(P(a2), P(b2), P(c2)), nrm) > 0.9999f) {
        f.corners.push_back(P(c2));
        ++t;
      }
    }
    for (Vec3 p : f.corners) f.centre += p;
    f.centre /= static_cast<float>(f.corners.size());
    faces.push_back(std::move(f));
  }
  return faces;
}

}  // namespace

SolidParts SplitSolid(const MeshData& mesh, Vec3 scale) {
  SolidParts out;
  std::vector<Face> faces = FacesOf(mesh, scale);
  if (faces.empty()) return out;
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Face& f : faces)
    for (Vec3 p : f.corners) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  float eps = 1e-4f * std::max(1.0f, glm::length(hi - lo));

  // Convex when every face has the whole solid on one side of its plane
  // (either side: the test does not rely on the winding).
  bool convex = true;
  for (const Face& f : faces) {
    bool above = false, below = false;
    for (const Face& g : faces)
      for (Vec3 p : g.corners) {
        float d = glm::dot(f.normal, p - f.corners[0]);
        above = above || d > eps;
        below = below || d < -eps;
      }
    if (above && below) {
      convex = false;
      break;
    }
  }

  if (convex) {
    out.convex = true;
    std::vector<Vec3> cloud;
    for (const Face& f : faces) cloud.insert(cloud.end(), f.corners.begin(), f.corners.end());
    // A thin deck is given depth below it (local down: the kit's pieces are
    // made upright and turned by their transform).
    if (hi.y - lo.y < kMinSolidDepth) {
      size_t n = cloud.size();
      for (size_t i = 0; i < n; ++i)
        if (cloud[i].y < hi.y - eps) cloud.push_back({cloud[i].x, hi.y - kMinSolidDepth, cloud[i].z});
      lo.y = hi.y - kMinSolidDepth;
    }
    out.pieces.push_back(std::move(cloud));
    return out;
  }

  // Curved solids (a kicker, a loop) keep their triangles: a convex
  // split of them is left to the pieces that need one.
  return out;
}

bool BuildSolidShape(const MeshData& mesh, Vec3 scale, BuiltShape& out, bool* convex) {
  SolidParts parts = SplitSolid(mesh, scale);
  if (convex) *convex = parts.convex;
  if (parts.pieces.empty()) return false;
  // Hulls keep Bullet's margin small: it rounds a piece outward, and a
  // wheel would feel the step between two pieces laid end to end.
  constexpr float kMargin = 0.01f;
  auto hullOf = [&](const std::vector<Vec3>& cloud) -> std::unique_ptr<btCollisionShape> {
    Vec3 lo(1e30f), hi(-1e30f);
    for (Vec3 p : cloud) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // An upright box (a deck, a platform, a wall): Bullet's box shape, its
    // cheapest solid. It is one when every point is a corner of its bounds
    // and all eight corners are there (a wedge has its points on the bounds too).
    float eps = 1e-4f * std::max(1.0f, glm::length(hi - lo));
    bool box = true;
    int corners = 0;
    for (Vec3 p : cloud) {
      int bits = 0;
      for (int k = 0; k < 3; ++k) {
        if (std::fabs(p[k] - hi[k]) <= eps) bits |= 1 << k;
        else if (std::fabs(p[k] - lo[k]) > eps) box = false;
      }
      corners |= 1 << bits;
    }
    if (box && corners == 0xff && parts.convex) {
      auto b = std::make_unique<btBoxShape>(ToBt((hi - lo) * 0.5f));
      b->setMargin(kMargin);
      return b;
    }
    // Shrunk by the margin first, so that the rounded outside is where the
    // drawn surface is.
    std::vector<float> xyz;
    for (Vec3 p : cloud) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    btConvexHullComputer computer;
    computer.compute(xyz.data(), 3 * sizeof(float), static_cast<int>(cloud.size()), kMargin, 0);
    auto h = std::make_unique<btConvexHullShape>();
    if (computer.vertices.size() >= 4) {
      for (int i = 0; i < computer.vertices.size(); ++i) h->addPoint(computer.vertices[i], false);
      h->setMargin(kMargin);
    } else {
      for (Vec3 p : cloud) h->addPoint(ToBt(p), false);
      h->setMargin(0);
    }
    h->recalcLocalAabb();
    h->optimizeConvexHull();
    return h;
  };
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.pieces.size()));
  for (const auto& cloud : parts.pieces) {
    std::unique_ptr<btCollisionShape> s = hullOf(cloud);
    btTransform at = btTransform::getIdentity();
    if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Vec3 lo(1e30f), hi(-1e30f);
      for (Vec3 p : cloud) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      at.setOrigin(ToBt((lo + hi) * 0.5f));
    }
    static_cast<btPolyhedralConvexShape*>(s.get())->initializePolyhedralFeatures();
    compound->addChildShape(at, s.get());
    out.parts.push_back(std::move(s));
  }
  compound->setUserIndex(kSolidShapeTag);
  out.shape = std::move(compound);
  return true;
}

bool RayToSolid(const btCollisionObject* o, const btVector3& from, const btVector3& to, btScalar& fraction,
                btVector3& normal) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (!shape || shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || shape->getUserIndex() != kSolidShapeTag)
    return false;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  bool hit = false;
  btScalar best = fraction;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    auto* part = static_cast<const btPolyhedralConvexShape*>(compound->getChildShape(i));
    const btConvexPolyhedron* poly = part->getConvexPolyhedron();
    if (!poly) continue;
    btTransform t = o->getWorldTransform() * compound->getChildTransform(i);
    btVector3 a = t.invXform(from), b = t.invXform(to), d = b - a;
    // A hull was shrunk by its margin (a box keeps its outside): the
    // surface is its faces pushed out by the margin.
    btScalar grow = part->getShapeType() == BOX_SHAPE_PROXYTYPE ? 0 : part->getMargin();
    btScalar enter = -1, leave = 1;
    btVector3 enterNormal(0, 1, 0);
    bool outside = false, miss = false;
    for (int f = 0; f < poly->m_faces.size() && !miss; ++f) {
      const btScalar* pl = poly->m_faces[f].m_plane;
      btVector3 n(pl[0], pl[1], pl[2]);
      btScalar dist = n.dot(a) + pl[3] - grow, denom = n.dot(d);
      if (dist > 0) outside = true;
      if (btFabs(denom) < SIMD_EPSILON) {
        if (dist > 0) miss = true;
        continue;
      }
      btScalar at = -dist / denom;
      if (denom < 0) {
        if (at > enter) {
          enter = at;
          enterNormal = n;
        }
      } else if (at < leave) {
        leave = at;
      }
    }
    // A ray that starts inside a solid does not see it, as Bullet's own.
    if (miss || !outside || enter < 0 || enter > leave || enter >= best) continue;
    best = enter;
    normal = t.getBasis() * enterNormal;
    hit = true;
  }
  if (hit) fraction = best;
  return hit;
}

}  // namespace sky
