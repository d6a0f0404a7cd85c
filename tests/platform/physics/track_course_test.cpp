// Course pieces of the track kit: closed solids that chain end to end by
// their exit frames, so a course written by hand has no step, gap or kink
// where one piece hands over to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/engine.h"
#include "platform/math/track_kit.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/track_piece.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

class TrackCourseTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    world = std::make_unique<PhysicsWorld>();
    engine->AddService(world.get());
  }
  void TearDown() override {
    engine.reset();
    world.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<PhysicsWorld> world;
};

struct PieceCase {
  const char* name;
  TrackPieceKind kind;
  float length, width, height, radius, angle, bank, rise, offset;
};

const PieceCase kCourse[] = {
    {"flat right bend", TrackPieceKind::turn, 0, 10, 0, 30, 90, 0, 0, 0},
    {"banked left bend", TrackPieceKind::turn, 0, 12, 0, 45, -60, 20, 0, 0},
    {"tight hairpin", TrackPieceKind::turn, 0, 10, 0, 14, -180, 10, 0, 0},
    {"crest", TrackPieceKind::crest, 40, 10, 2.5f, 0, 0, 0, 0, 0},
    {"dip", TrackPieceKind::dip, 36, 10, 2, 0, 0, 0, 0, 0},
    {"climbing spiral", TrackPieceKind::turn, 0, 10, 0, 28, 400, 12, 9, 0},
    {"half pipe", TrackPieceKind::halfPipe, 50, 10, 0, 5, 80, 0, 0, 0},
    {"split", TrackPieceKind::split, 60, 12, 0, 0, 0, 0, 0, 8},
};

TrackPiece* Make(const PieceCase& c, Vec3 at, float yaw, const std::string& name) {
  GameObject* g = GameObject::Create(name);
  g->transform()->SetPosition(at);
  g->transform()->SetRotation(math::Euler(0, yaw, 0));
  auto* p = g->AddComponent<TrackPiece>();
  p->kind = c.kind;
  if (c.length > 0) p->length = c.length;
  p->width = c.width;
  if (c.height > 0) p->height = c.height;
  if (c.radius > 0) p->radius = c.radius;
  p->angle = c.angle;
  p->bank = c.bank;
  p->rise = c.rise;
  p->offset = c.offset;
  p->thickness = 0.6f;
  return p;
}

// Every edge of a closed solid is shared by exactly two of its triangles, once
// each way, and the faces wound outward enclose a positive volume.
void ExpectClosedSolid(const MeshData& m, const char* name) {
  auto key = [](Vec3 p) {
    return std::make_tuple(std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000));
  };
  using Key = decltype(key(Vec3()));
  std::map<std::pair<Key, Key>, int> edges;
  double volume = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 p[3] = {m.positions[m.indices[i]], m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]};
    volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0;
    for (int e = 0; e < 3; ++e) ++edges[{key(p[e]), key(p[(e + 1) % 3])}];
  }
  int open = 0;
  for (auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    if (back == edges.end() || back->second != n) ++open;
  }
  EXPECT_EQ(open, 0) << name << ": edges without a partner the other way";
  EXPECT_GT(volume, 0) << name << ": wound inward";
}

TEST_F(TrackCourseTest, CoursePiecesAreClosedSolidsWoundOutward) {
  for (const PieceCase& c : kCourse) {
    TrackPiece* p = Make(c, {0, 0, 0}, 0, c.name);
    ExpectClosedSolid(p->ProvidedMesh(), c.name);
    GameObject::Destroy(p->gameObject());
  }
}

// Each piece is placed at the exit frame of the one before it; rays down the
// centre line find the surface all the way, never jumping in height across a
// joint, and the exit a piece reports is the end of its own centre line. (A
// course this winding crosses itself, so only the piece and the one before it
// stand while a piece is looked at.)
TEST_F(TrackCourseTest, AChainedCourseHasNoStepOrGapAlongItsCentreLine) {
  Vec3 at(0, 5, 0);
  float yaw = 0;
  TrackPiece* before = nullptr;
  std::vector<Vec3> prevLine;
  int n = 0;
  for (const PieceCase& c : kCourse) {
    if (c.kind == TrackPieceKind::split) continue;  // its centre is the median: see below
    TrackPiece* p = Make(c, at, yaw, "Piece" + std::to_string(n++));
    std::vector<Vec3> line;
    for (int i = 0; i < 40; ++i) line.push_back(p->transform()->TransformPoint(p->CentreAt((i + 0.5f) / 40.0f)));
    track_kit::ExitFrame e = p->Exit();
    EXPECT_NEAR(glm::length(p->CentreAt(1) - e.position), 0, 1e-3f) << c.name;
    // The last stretch of the piece before, then this one.
    std::vector<Vec3> look(prevLine.end() - std::min<size_t>(prevLine.size(), 4), prevLine.end());
    look.insert(look.end(), line.begin(), line.end());
    float last = std::nanf("");
    for (size_t i = 0; i < look.size(); ++i) {
      RaycastHit hit;
      // Spirals pass over themselves: look down from just above the surface.
      ASSERT_TRUE(Physics::Raycast(look[i] + Vec3(0, 1.5f, 0), {0, -1, 0}, hit, 3)) << c.name << ": no surface at " << i;
      EXPECT_NEAR(hit.point.y, look[i].y, 0.08f) << c.name << " at " << i;
      if (!std::isnan(last)) {
        EXPECT_LT(std::fabs(hit.point.y - last), 0.6f) << c.name << ": a step at " << i;
      }
      last = hit.point.y;
    }
    if (before) before->gameObject()->SetActive(false);
    before = p;
    prevLine = line;
    at = p->transform()->TransformPoint(e.position);
    yaw += e.yaw;
  }
  EXPECT_NEAR(yaw, 90 - 60 - 180 + 400, 1e-3f);
}

TEST_F(TrackCourseTest, BanksLeanIntoTheBendAndWallsAndLanesAreWhereTheySayTheyAre) {
  RaycastHit hit;
  // A right bend banked 20 degrees: at its middle the outer (left) edge is up,
  // the inner edge down, by the bank across the half width.
  TrackPiece* bend = Make({"bend", TrackPieceKind::turn, 0, 10, 0, 30, 90, 20, 0, 0}, {0, 0, 0}, 0, "Bend");
  Vec3 mid = bend->CentreAt(0.5f);
  Vec3 outward = glm::normalize(Vec3(mid.x - 30, 0, mid.z));
  ASSERT_TRUE(Physics::Raycast(mid + outward * 4.0f + Vec3(0, 5, 0), {0, -1, 0}, hit));
  float outer = hit.point.y;
  ASSERT_TRUE(Physics::Raycast(mid - outward * 4.0f + Vec3(0, 5, 0), {0, -1, 0}, hit));
  float inner = hit.point.y;
  EXPECT_NEAR(outer - inner, 8 * std::tan(20 * math::kDeg2Rad), 0.1f);

  // A split's median is open air; its lanes are deck.
  Make({"split", TrackPieceKind::split, 60, 12, 0, 0, 0, 0, 0, 8}, {100, 0, 0}, 0, "Split");
  EXPECT_FALSE(Physics::Raycast({100, 5, 30}, {0, -1, 0}, hit, 10));
  float lane = track_kit::SplitLaneOffset(12, 8, 0.5f);
  EXPECT_NEAR(lane, 7, 1e-4f);
  EXPECT_TRUE(Physics::Raycast({100 + lane, 5, 30}, {0, -1, 0}, hit, 10));
  EXPECT_TRUE(Physics::Raycast({100 - lane, 5, 30}, {0, -1, 0}, hit, 10));
  EXPECT_TRUE(Physics::Raycast({100.5f, 5, 1}, {0, -1, 0}, hit, 10));  // one deck where it starts
  EXPECT_TRUE(Physics::Raycast({99.5f, 5, 1}, {0, -1, 0}, hit, 10));

  // A half pipe's walls rise to their lip: a ray across meets the wall.
  Make({"pipe", TrackPieceKind::halfPipe, 50, 10, 0, 5, 90, 0, 0, 0}, {-100, 0, 0}, 0, "Pipe");
  ASSERT_TRUE(Physics::Raycast({-100, 4, 25}, {1, 0, 0}, hit, 20));
  EXPECT_NEAR(hit.point.x, -100 + 5 + 5 * std::sqrt(0.96f), 0.15f);  // on the arc, 4 m up
}

}  // namespace
}  // namespace sky
