// The career levels' hammer and wrong-way templates, loaded from the game's
// content onto a real engine and physics world: the hammer's head really
// reaches its strike zone (a trigger riding a kinematic arm meets a fixed
// trigger) and the crack shows and goes; the wrong-way board shows for a
// player's car and the way-mark shows nothing.
#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/sprite_renderer.h"
#include "support/engine_fixture.h"
#include "track/crack_active.h"
#include "track/fire_ball_effect.h"
#include "track/wrong_way_on_off.h"

namespace {

using sky::GameObject;

class CareerHazardsTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    world = std::make_unique<sky::PhysicsWorld>();
    engine->AddService(world.get());
  }
  void TearDown() override {
    engine.reset();
    world.reset();
    EngineTest::TearDown();
  }
  GameObject* Place(const std::string& path, sky::Vec3 at = sky::Vec3(0)) {
    auto t = sky::Resources::Load(path);
    EXPECT_NE(t, nullptr) << path;
    if (!t) return nullptr;
    EXPECT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
    return sky::Instantiate(*t, at, sky::Quat(1, 0, 0, 0));
  }
  std::unique_ptr<sky::PhysicsWorld> world;
};

TEST_F(CareerHazardsTest, HammerCracksTheShoulderOnEveryStrikeForTwoSeconds) {
  GameObject* hammer = Place("Hazards/Hammer");
  ASSERT_NE(hammer, nullptr);
  auto* zone = hammer->transform()->Find("StrikeZone")->gameObject()->GetComponent<CrackActive>();
  ASSERT_NE(zone, nullptr);
  ASSERT_NE(zone->Crack.get(), nullptr);
  EXPECT_FALSE(zone->Crack->enabled());
  // One swing there and back takes 2 pi / 1.5 s: over three of them the
  // crack comes with each strike and is gone again in between.
  int shows = 0;
  bool was = false;
  double shownFor = 0;
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60 * 13; ++i) {
    Step(1, dt);
    bool on = zone->Crack->enabled();
    if (on && !was) ++shows;
    if (on) shownFor += dt;
    was = on;
  }
  EXPECT_GE(shows, 3);
  EXPECT_LE(shows, 4);
  // Each strike shows it for 2 s (a strike that lands while it shows still
  // hides it 2 s after the first).
  EXPECT_GT(shownFor, 1.9 * shows - 0.5);
  EXPECT_LT(shownFor, 2.1 * shows + 0.5);
}

// A launcher sends a ball every 3 s and each burns out 9 s after it left:
// after a minute three are alive, none farther than 9 s of rolling away.
TEST_F(CareerHazardsTest, FireBallsBurnOutAfterTheirTime) {
  GameObject* launcher = Place("Hazards/FireBallLauncher");
  ASSERT_NE(launcher, nullptr);
  auto* fire = launcher->GetComponent<FireBallEffect>();
  ASSERT_NE(fire, nullptr);
  EXPECT_FLOAT_EQ(fire->burnOutSeconds, 9.0f);
  int most = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    Step(1, 1.0f / 60.0f);
    most = std::max(most, fire->liveCopies());
  }
  EXPECT_EQ(fire->liveCopies(), 3);
  EXPECT_LE(most, 4);
  sky::Transform* mouth = launcher->transform()->Find("Mouth");
  Step(1, 1.0f / 60.0f);  // the last burnt-out copy goes at the end of its frame
  EXPECT_EQ(mouth->childCount(), 3);
  for (int i = 0; i < mouth->childCount(); ++i)
    EXPECT_LT(glm::length(mouth->GetChild(i)->position() - mouth->position()), 14.0f * 9.5f);
}

TEST_F(CareerHazardsTest, WrongWayBoardShowsForThePlayerAndTheWayMarkShowsNothing) {
  GameObject* wrong = Place("Hazards/WrongWay");
  GameObject* mark = Place("Hazards/WayMark", {20, 0, 0});
  ASSERT_NE(wrong, nullptr);
  ASSERT_NE(mark, nullptr);
  auto* ww = wrong->GetComponent<WrongWayOnOff>();
  auto* wm = mark->GetComponent<WrongWayOnOff>();
  ASSERT_NE(ww, nullptr);
  ASSERT_NE(wm, nullptr);
  EXPECT_TRUE(ww->wrongWayState);
  EXPECT_FALSE(wm->wrongWayState);
  GameObject* board = ww->sign.get();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->activeSelf());

  // A car as the vehicles are built: a collider two levels below the root
  // tagged "Player".
  GameObject* car = GameObject::Create("Car");
  car->tag = "Player";
  GameObject* body = GameObject::Create("Body", car->transform());
  GameObject* cabin = GameObject::Create("Cabin", body->transform());
  auto* c = cabin->AddComponent<sky::BoxCollider>();
  GameObject* stray = GameObject::Create("Stray");
  auto* other = stray->AddComponent<sky::BoxCollider>();

  ww->OnTriggerEnter(other);
  EXPECT_FALSE(board->activeSelf());
  wm->OnTriggerEnter(c);
  EXPECT_FALSE(board->activeSelf());
  ww->OnTriggerEnter(c);
  EXPECT_TRUE(board->activeSelf());
  RunFor(2.2f);
  EXPECT_FALSE(board->activeSelf());
}

}  // namespace
