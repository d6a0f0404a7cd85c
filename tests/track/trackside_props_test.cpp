// The props beside the course stand where the level's own pieces leave room:
// never over a deck (their own, the inside of a bend, a lane beside), never
// inside another piece, on both sides of the road, the same on every run.
// Real track pieces with their colliders, the game's own models.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/track_piece.h"
#include "support/engine_fixture.h"
#include "track/trackside_chunk.h"
#include "track/trackside_props.h"

namespace sky {
namespace {

class TracksidePropsTest : public test::EngineTest {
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

 public:
  TrackPiece* Piece(TrackPieceKind kind, Vec3 at, float yaw, float length, float width, float radius = 8,
                    float angle = 0) {
    GameObject* g = GameObject::Create("Piece" + std::to_string(++pieces));
    g->transform()->SetPosition(at);
    g->transform()->SetRotation(math::Euler(0, yaw, 0));
    auto* p = g->AddComponent<TrackPiece>();
    p->kind = kind;
    p->length = length;
    p->width = width;
    p->radius = radius;
    p->angle = angle;
    p->height = 4;
    g->AddComponent<MeshRenderer>();  // drawn as a level's pieces are
    return p;
  }

 protected:
  TracksideProps* Props(int seed = 1) {
    auto* t = GameObject::Create("Trackside")->AddComponent<TracksideProps>();
    t->seed = seed;
    return t;
  }

  // Rays straight down through a prop's box find no solid from its top to
  // its foot: it stands on nothing a car drives on or hits (every prop
  // reaches below the deck it stands beside, so one standing on a deck
  // would meet it).
  static int PropsOverSomething(const TracksideProps& t) {
    int over = 0;
    for (const auto& pl : t.placements()) {
      TracksideProps::Shape s = t.shapeOf(pl.kind);
      float top = pl.pose[3][1] + s.hi.y, depth = s.hi.y - s.lo.y;
      bool hit = false;
      for (int i = 0; i <= 3 && !hit; ++i)
        for (int k = 0; k <= 3 && !hit; ++k) {
          Vec3 local(s.lo.x + (s.hi.x - s.lo.x) * static_cast<float>(i) / 3, 0, s.lo.z + (s.hi.z - s.lo.z) * static_cast<float>(k) / 3);
          Vec3 w = Vec3(pl.pose * Vec4(local, 1));
          hit = Physics::Raycast(Vec3(w.x, top, w.z), {0, -1, 0}, depth);
        }
      over += hit;
    }
    return over;
  }

  std::unique_ptr<PhysicsWorld> world;
  int pieces = 0;
};

TEST_F(TracksidePropsTest, PropsStandBesideEveryCourseOnNothingItDrivesOn) {
  struct Course {
    const char* name;
    void (*build)(TracksidePropsTest&);
  };
  const Course courses[] = {
      {"a long straight", [](TracksidePropsTest& t) { t.Piece(TrackPieceKind::straight, {0, 20, 0}, 0, 90, 10); }},
      {"a straight into a tight hairpin",
       [](TracksidePropsTest& t) {
         t.Piece(TrackPieceKind::straight, {0, 20, 0}, 0, 30, 10);
         t.Piece(TrackPieceKind::turn, {0, 20, 30}, 0, 10, 10, 12, 180);
       }},
      {"two lanes side by side, 3 m apart",
       [](TracksidePropsTest& t) {
         t.Piece(TrackPieceKind::straight, {0, 20, 0}, 0, 60, 8);
         t.Piece(TrackPieceKind::straight, {11, 20, 0}, 0, 60, 8);
       }},
      {"a lane over another",
       [](TracksidePropsTest& t) {
         t.Piece(TrackPieceKind::straight, {0, 20, 0}, 0, 60, 10);
         t.Piece(TrackPieceKind::straight, {-20, 28, 30}, 90, 40, 10);
       }},
      {"a ramp up onto a platform, a wall beside it",
       [](TracksidePropsTest& t) {
         t.Piece(TrackPieceKind::ramp, {0, 20, 0}, 0, 30, 10);
         t.Piece(TrackPieceKind::platform, {0, 20, 30}, 0, 40, 10);
         t.Piece(TrackPieceKind::wall, {8, 24, 40}, 0, 10, 6);
       }},
  };
  for (const Course& c : courses) {
    SCOPED_TRACE(c.name);
    engine->NewScene("Test");
    c.build(*this);
    TracksideProps* t = Props();
    Step(1);
    ASSERT_GT(t->placed(), 0);
    std::map<TracksideProps::Kind, int> kinds;
    int right = 0, left = 0;
    for (const auto& pl : t->placements()) {
      ++kinds[pl.kind];
      // Each stands with its x away from the road: the side it faces out to.
      (pl.pose[0][0] + pl.pose[0][2] > 0 ? right : left) += 1;
    }
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(kinds[TracksideProps::Kind::Flag], 0);
    EXPECT_EQ(PropsOverSomething(*t), 0);
    ASSERT_FALSE(t->chunks().empty());
    for (const auto& c : t->chunks()) {
      ASSERT_TRUE(c);
      EXPECT_FALSE(c->GetComponent<TracksideChunk>()->mesh.empty());
      EXPECT_NE(c->GetComponent<MeshRenderer>()->ResolveMesh(), nullptr);
    }
  }
}

TEST_F(TracksidePropsTest, LongCoursesGetTowersAndGrandstandsTheSameWayEveryRun) {
  Piece(TrackPieceKind::straight, {0, 20, 0}, 0, 200, 10);
  Piece(TrackPieceKind::straight, {0, 20, 200}, 0, 120, 10);
  TracksideProps* a = Props(7);
  TracksideProps* b = Props(7);
  Step(1);
  ASSERT_EQ(a->placed(), b->placed());
  std::map<TracksideProps::Kind, int> kinds;
  for (size_t i = 0; i < a->placements().size(); ++i) {
    ++kinds[a->placements()[i].kind];
    EXPECT_EQ(a->placements()[i].kind, b->placements()[i].kind);
    EXPECT_EQ(a->placements()[i].pose, b->placements()[i].pose);
  }
  EXPECT_EQ(kinds[TracksideProps::Kind::Crowd], 2);  // one beside each of the two longest
  EXPECT_GE(kinds[TracksideProps::Kind::Tower], 3);
  EXPECT_GT(kinds[TracksideProps::Kind::Banner], 0);
  EXPECT_EQ(PropsOverSomething(*a), 0);
}

TEST_F(TracksidePropsTest, AMissingModelIsLeftOutWithAWarningAndASceneWithNoCourseGetsNothing) {
  TracksideProps* none = Props();
  RunFor(0.5f);
  EXPECT_EQ(none->placed(), 0);
  EXPECT_TRUE(none->chunks().empty());

  Piece(TrackPieceKind::straight, {0, 20, 0}, 0, 90, 10);
  TracksideProps* t = Props();
  t->flag = "meshes/no_such_flag.glb";
  log::Capture capture;
  Step(1);
  EXPECT_TRUE(capture.Contains("no_such_flag.glb")) << "the warning names the file";
  EXPECT_GT(t->placed(), 0);
  for (const auto& pl : t->placements()) EXPECT_NE(pl.kind, TracksideProps::Kind::Flag);
}

}  // namespace
}  // namespace sky
