#include <gtest/gtest.h>

#include <string>

#include "platform/math/math.h"
#include "platform/math/primitives.h"

namespace sky {
namespace {

struct ShapeCase {
  const char* name;
  Vec3 centre;  // a point inside: every face must look away from it
};

// Winding decides which side the renderer culls: an inward-wound triangle
// would vanish from view, so check every one of them.
TEST(Primitives, EveryTriangleFacesOutwardAndNormalsAgree) {
  const ShapeCase cases[] = {{"cube", Vec3(0)},     {"sphere", Vec3(0)},   {"cylinder", Vec3(0)},
                             {"capsule", Vec3(0)},  {"wheel", Vec3(0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshData* m = primitives::Find(c.name);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->empty());
    ASSERT_EQ(m->positions.size(), m->normals.size());
    ASSERT_EQ(m->positions.size(), m->uvs.size());
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
      Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]], d = m->positions[m->indices[t + 2]];
      Vec3 n = glm::cross(b - a, d - a);
      if (glm::length(n) < 1e-7f) continue;  // degenerate seams at the poles
      Vec3 mid = (a + b + d) / 3.0f;
      // The wheel's hub pokes out of the tyre: judge its faces from the axle.
      Vec3 inside = c.name == std::string("wheel") ? Vec3(mid.x * 0.5f, 0, 0) : c.centre;
      ASSERT_GT(glm::dot(n, mid - inside), 0) << "triangle " << t / 3;
      Vec3 vn = m->normals[m->indices[t]];
      ASSERT_GT(glm::dot(vn, n), 0) << "vertex normal against its face, triangle " << t / 3;
    }
  }
}

TEST(Primitives, SizesFollowTheUsualConventions) {
  struct Size {
    const char* name;
    Vec3 min, max;
  } sizes[] = {
      {"cube", Vec3(-0.5f), Vec3(0.5f)},
      {"plane", Vec3(-5, 0, -5), Vec3(5, 0, 5)},
      {"sphere", Vec3(-0.5f), Vec3(0.5f)},
      {"cylinder", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
      {"capsule", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
      {"wheel", Vec3(-0.1925f, -0.5f, -0.5f), Vec3(0.1925f, 0.5f, 0.5f)},
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.name);
    const MeshData* m = primitives::Find(s.name);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(m->BoundsMin()[i], s.min[i], 0.01f);
      EXPECT_NEAR(m->BoundsMax()[i], s.max[i], 0.01f);
    }
  }
}

TEST(Primitives, PlaneFacesUpAndCarStandsOnTheGroundFacingForward) {
  MeshData plane = primitives::Plane(10, 4);
  for (size_t t = 0; t + 2 < plane.indices.size(); t += 3) {
    Vec3 a = plane.positions[plane.indices[t]], b = plane.positions[plane.indices[t + 1]],
         c = plane.positions[plane.indices[t + 2]];
    ASSERT_GT(glm::cross(b - a, c - a).y, 0);
  }
  MeshData car = primitives::CarBody();
  EXPECT_GT(car.BoundsMin().y, -0.01f);
  EXPECT_NEAR(car.BoundsMax().z - car.BoundsMin().z, 4.3f, 0.2f);  // long along z
  EXPECT_LT(car.BoundsMax().x - car.BoundsMin().x, 2.0f);
  EXPECT_EQ(primitives::Find("no such shape"), nullptr);
  EXPECT_EQ(primitives::Find("cube"), primitives::Find("cube"));  // shared, not rebuilt
}

}  // namespace
}  // namespace sky
