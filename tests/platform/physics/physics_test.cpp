#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/content_loader.h"
#include "platform/core/scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/math/track_kit.h"
#include "platform/physics/solid_shape.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/track_piece.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;

// Records the physics callbacks it receives, with the other side's name.
class Listener : public Component {
  SKY_COMPONENT(Listener, Component)
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider* c) override { events.push_back("TriggerEnter " + c->gameObject()->name); }
  void OnTriggerStay(Collider* c) override { stays++, (void)c; }
  void OnTriggerExit(Collider* c) override { events.push_back("TriggerExit " + c->gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("CollisionEnter " + c.gameObject->name);
    lastContacts = c.contactCount();
    lastNormal = c.contacts.empty() ? Vec3(0) : c.contacts[0].normal;
  }
  void OnCollisionStay(const Collision&) override { stays++; }
  void OnCollisionExit(const Collision& c) override { events.push_back("CollisionExit " + c.gameObject->name); }
  int stays = 0;
  int lastContacts = 0;
  Vec3 lastNormal{0};
};
SKY_REGISTER(Listener) {}

// Does one thing to the tree from inside its trigger callback.
class TreeBreaker : public Component {
  SKY_COMPONENT(TreeBreaker, Component)
 public:
  enum class Act { DestroySelf, DestroyOther, DeactivateSelf, DeactivateOther, DeactivateThenReactivateSelf };
  Act act = Act::DestroySelf;
  bool sawActiveSelf = true, sawInHierarchy = false;
  void OnTriggerEnter(Collider* c) override {
    GameObject* other = c->gameObject()->transform()->root()->gameObject();
    switch (act) {
      case Act::DestroySelf: GameObject::DestroyImmediate(gameObject()); break;
      case Act::DestroyOther: GameObject::DestroyImmediate(other); break;
      case Act::DeactivateSelf: gameObject()->SetActive(false); break;
      case Act::DeactivateOther: other->SetActive(false); break;
      case Act::DeactivateThenReactivateSelf:
        gameObject()->SetActive(false);
        gameObject()->SetActive(true);
        break;
    }
    sawActiveSelf = gameObject()->activeSelf();
    sawInHierarchy = gameObject()->activeInHierarchy();
  }
};
SKY_REGISTER(TreeBreaker) {}

class PhysicsTest : public test::EngineTest {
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
  // Runs whole physics steps (one frame of one fixed step each).
  void Steps(int n) { Step(n, kStep); }

  GameObject* Ground() {
    GameObject* g = GameObject::Create("Ground");
    g->transform()->SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->size = Vec3(100, 1, 100);
    return g;
  }
  // A body with one box collider, optionally on a child object.
  Rigidbody* Body(const std::string& name, Vec3 pos, bool colliderOnChild = false) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    auto* rb = g->AddComponent<Rigidbody>();
    GameObject* holder = g;
    if (colliderOnChild) holder = GameObject::Create(name + "Part", g->transform());
    holder->AddComponent<BoxCollider>();
    return rb;
  }
  std::unique_ptr<PhysicsWorld> world;
};

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    Vec3 expected;  // velocity after one step, mass 2 kg, input (10, 0, 0)
  } cases[] = {
      {ForceMode::Force, {10.0f / 2 * kStep, 0, 0}},
      {ForceMode::Acceleration, {10.0f * kStep, 0, 0}},
      {ForceMode::Impulse, {10.0f / 2, 0, 0}},
      {ForceMode::VelocityChange, {10.0f, 0, 0}},
  };
  for (const Case& c : cases) {
    Rigidbody* rb = Body("b", {0, 10, 0});
    rb->mass = 2;
    rb->useGravity = false;
    rb->angularDrag = 0;
    world->Sync();
    rb->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
    // Continuous modes last one step only; the body keeps coasting.
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-4f) << static_cast<int>(c.mode);
    GameObject::DestroyImmediate(rb->gameObject());
  }
}

// A value that is not a number never reaches Bullet: each setter refuses it
// with a line naming the body, and the body goes on as it was.
TEST_F(PhysicsTest, NonFiniteValuesAreRefusedAndTheBodyGoesOn) {
  Rigidbody* rb = Body("b", {0, 10, 0});
  rb->useGravity = false;
  world->Sync();
  rb->SetVelocity({1, 0, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  log::Capture cap;
  rb->SetVelocity({nan, 0, 0});
  rb->SetAngularVelocity({0, inf, 0});
  rb->SetPosition({0, nan, 0});
  rb->SetRotation(Quat(nan, 0, 0, 1));
  rb->MovePosition({inf, 0, 0});
  rb->AddForce({nan, 0, 0}, ForceMode::Impulse);
  rb->AddTorque({0, 0, inf});
  rb->AddForceAtPosition({1, 0, 0}, {nan, 0, 0});
  EXPECT_EQ(cap.lines().size(), 8u);
  EXPECT_TRUE(cap.Contains("'b': velocity is not finite"));
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
  EXPECT_TRUE(math::IsFinite(rb->position()));
  EXPECT_NEAR(rb->position().y, 10.0f, 1e-4f);
}

TEST_F(PhysicsTest, RelativeForceTorqueAndForceAtPosition) {
  Rigidbody* rb = Body("b", {0, 10, 0});
  rb->useGravity = false;
  rb->angularDrag = 0;
  rb->transform()->SetRotation(math::Euler(0, 90, 0));  // local forward is world +x
  rb->AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
  rb->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, 3, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 0, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 2, 1e-4f);
  // A push off the centre both moves and spins the body.
  Rigidbody* other = Body("c", {5, 10, 0});
  other->useGravity = false;
  other->AddForceAtPosition({0, 0, 1}, other->worldCenterOfMass() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
  Steps(1);
  EXPECT_GT(other->velocity().z, 0.5f);
  EXPECT_LT(other->angularVelocity().y, -0.1f);  // +z push at +x turns about -y
}

TEST_F(PhysicsTest, GravityDragAndRest) {
  Ground();
  Rigidbody* falling = Body("falling", {0, 5, 0});
  Rigidbody* dragged = Body("dragged", {3, 5, 0});
  dragged->drag = 50;
  Steps(25);  // half a second
  EXPECT_LT(falling->velocity().y, -4.0f);
  EXPECT_GT(dragged->velocity().y, -0.5f);  // drag 50 nearly holds it
  Steps(150);
  EXPECT_NEAR(falling->position().y, 0.5f, 0.05f);  // resting on the ground
  EXPECT_NEAR(falling->velocity().y, 0, 0.05f);
}

TEST_F(PhysicsTest, TriggerEventsGoToColliderObjectAndBodyObject) {
  GameObject* zone = GameObject::Create("Zone");
  zone->transform()->SetPosition({0, 0, 5});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(4, 4, 2);
  auto* zoneListener = zone->AddComponent<Listener>();

  Rigidbody* car = Body("Car", {0, 0, 0}, /*colliderOnChild=*/true);
  car->useGravity = false;
  auto* bodyListener = car->gameObject()->AddComponent<Listener>();
  auto* partListener = car->transform()->GetChild(0)->gameObject()->AddComponent<Listener>();
  car->SetVelocity({0, 0, 5});
  Steps(100);  // through the zone and out again

  std::vector<std::string> zoneSaw{"TriggerEnter CarPart", "TriggerExit CarPart"};
  std::vector<std::string> carSaw{"TriggerEnter Zone", "TriggerExit Zone"};
  EXPECT_EQ(zoneListener->events, zoneSaw);
  EXPECT_EQ(bodyListener->events, carSaw);
  EXPECT_EQ(partListener->events, carSaw);
  EXPECT_GT(zoneListener->stays, 5);
  EXPECT_NEAR(car->velocity().z, 5, 1e-4f);  // a trigger pushes nothing
}

TEST_F(PhysicsTest, TriggerReportsPerColliderPairAndSkipsDisabledComponents) {
  GameObject* zone = GameObject::Create("Zone");
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(10, 10, 10);
  auto* on = zone->AddComponent<Listener>();
  auto* off = zone->AddComponent<Listener>();
  off->SetEnabled(false);
  // A body of two colliders inside the zone: two pairs, two enters.
  Rigidbody* rb = Body("Two", {0, 0, 0}, true);
  rb->useGravity = false;
  GameObject::Create("Second", rb->transform())->AddComponent<SphereCollider>();
  Steps(2);
  EXPECT_EQ(on->events, (std::vector<std::string>{"TriggerEnter TwoPart", "TriggerEnter Second"}));
  EXPECT_TRUE(off->events.empty());
  // Disabling a collider drops its pair without an exit.
  rb->transform()->Find("Second")->gameObject()->GetComponent<SphereCollider>()->SetEnabled(false);
  Steps(2);
  EXPECT_EQ(on->events.size(), 2u);
}

// The world is locked while it delivers: what a callback destroys or switches
// off goes once the delivery is over, so the rest of the delivery (the other
// components of the object, the other side's callbacks) still runs on live
// objects.
TEST_F(PhysicsTest, DestroyOrDeactivateInsideATriggerCallbackTakesEffectAfterTheDelivery) {
  using Act = TreeBreaker::Act;
  struct Case {
    const char* name;
    Act act;
    bool zoneLives, zoneActive, carLives, carActive;
  } cases[] = {
      {"destroy the trigger's own object", Act::DestroySelf, false, false, true, true},
      {"destroy the object that entered", Act::DestroyOther, true, true, false, false},
      {"switch the trigger's object off", Act::DeactivateSelf, true, false, true, true},
      {"switch the object that entered off", Act::DeactivateOther, true, true, true, false},
      {"switch off and on again", Act::DeactivateThenReactivateSelf, true, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameObject* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(10, 10, 10);
    auto* breaker = zone->AddComponent<TreeBreaker>();
    breaker->act = k.act;
    auto* after = zone->AddComponent<Listener>();  // delivered after the breaker, same object
    Rigidbody* car = Body("Car", {0, 0, 0}, /*colliderOnChild=*/true);
    car->useGravity = false;
    auto* carSide = car->gameObject()->AddComponent<Listener>();
    Ref<GameObject> zoneRef(zone), carRef(car->gameObject());
    Ref<Listener> afterRef(after), carSideRef(carSide);
    Ref<TreeBreaker> breakerRef(breaker);
    Steps(1);
    // Inside the callback the object was still in the tree.
    if (breakerRef) {
      EXPECT_TRUE(breakerRef->sawInHierarchy);
    }
    if (breakerRef && (k.act == Act::DeactivateSelf)) {
      EXPECT_FALSE(breakerRef->sawActiveSelf);
    }
    Steps(1);
    EXPECT_EQ(static_cast<bool>(zoneRef), k.zoneLives);
    EXPECT_EQ(static_cast<bool>(carRef), k.carLives);
    if (zoneRef) {
      EXPECT_EQ(zoneRef->activeInHierarchy(), k.zoneActive);
    }
    if (carRef) {
      EXPECT_EQ(carRef->activeInHierarchy(), k.carActive);
    }
    // The delivery went on: the next component of the trigger's object and
    // the entering body's own component heard the enter.
    if (afterRef) {
      EXPECT_EQ(afterRef->events, std::vector<std::string>{"TriggerEnter CarPart"});
    }
    if (carSideRef) {
      EXPECT_EQ(carSideRef->events, std::vector<std::string>{"TriggerEnter Zone"});
    }
    if (zoneRef) GameObject::DestroyImmediate(zoneRef.get());
    if (carRef) GameObject::DestroyImmediate(carRef.get());
    Steps(1);
  }
}

TEST_F(PhysicsTest, CollisionEnterStayExit) {
  Ground();
  Rigidbody* box = Body("Box", {0, 2, 0});
  auto* l = box->gameObject()->AddComponent<Listener>();
  Steps(60);
  ASSERT_EQ(l->events, (std::vector<std::string>{"CollisionEnter Ground"}));
  EXPECT_GT(l->lastContacts, 0);
  EXPECT_GT(l->lastNormal.y, 0.9f);  // from the ground towards the box
  EXPECT_GT(l->stays, 10);
  box->SetVelocity({0, 8, 0});
  Steps(10);
  EXPECT_EQ(l->events.back(), "CollisionExit Ground");
}

TEST_F(PhysicsTest, RaycastsRespectLayerMasksTriggersAndDistance) {
  Ground();
  GameObject* wall = GameObject::Create("Wall");
  wall->layer = 8;
  wall->transform()->SetPosition({0, 1, 5});
  wall->AddComponent<BoxCollider>()->size = Vec3(4, 2, 1);
  GameObject* zone = GameObject::Create("Zone");
  zone->transform()->SetPosition({0, 1, 2});
  zone->AddComponent<BoxCollider>()->isTrigger = true;

  struct Case {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    float maxDistance;
    const char* expected;  // nullptr: no hit
  } cases[] = {
      {"everything", Physics::kAllLayers, QueryTriggerInteraction::Collide, 100, "Zone"},
      {"ignoring triggers", Physics::kAllLayers, QueryTriggerInteraction::Ignore, 100, "Wall"},
      {"without the wall's layer", ~(1 << 8), QueryTriggerInteraction::Ignore, 100, nullptr},
      {"too short", Physics::kAllLayers, QueryTriggerInteraction::Ignore, 4, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(got) << c.what;
      continue;
    }
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(hit.gameObject->name, c.expected) << c.what;
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, hit, 100, Physics::kAllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);

  auto all = Physics::RaycastAll({0, 10, 5}, {0, -1, 0}, 100, Physics::kAllLayers);
  ASSERT_EQ(all.size(), 2u);  // the wall's top, then the ground
  EXPECT_EQ(all[0].gameObject->name, "Wall");
  EXPECT_EQ(all[1].gameObject->name, "Ground");
  EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(PhysicsTest, RaycastFindsTheRightPartOfACompoundBody) {
  Rigidbody* rb = Body("Car", {0, 5, 0}, true);
  rb->useGravity = false;
  GameObject* roof = GameObject::Create("Roof", rb->transform());
  roof->transform()->SetLocalPosition({3, 0, 0});
  roof->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject->name, "Roof");
  EXPECT_EQ(hit.rigidbody, rb);
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject->name, "CarPart");
}

TEST_F(PhysicsTest, LayerMatrixStopsCollisions) {
  Ground()->layer = 9;
  Rigidbody* ghost = Body("Ghost", {0, 2, 0});
  ghost->gameObject()->layer = 10;
  Physics::IgnoreLayerCollision(9, 10);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
  Steps(60);
  EXPECT_LT(ghost->position().y, -1.0f);  // fell through
  Physics::IgnoreLayerCollision(9, 10, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10));
}

TEST_F(PhysicsTest, MovingTransformsMovesBodiesAndStaticColliders) {
  Rigidbody* rb = Body("Body", {0, 10, 0});
  rb->useGravity = false;
  Steps(1);
  rb->transform()->SetPosition({20, 10, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({20, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject, rb->gameObject());
  Steps(1);
  EXPECT_NEAR(rb->position().x, 20, 1e-5f);

  GameObject* post = GameObject::Create("Post");
  post->AddComponent<BoxCollider>();
  Steps(1);
  post->transform()->SetPosition({-20, 0, 0});
  EXPECT_TRUE(Physics::Raycast({-20, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject, post);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10));
  // Scaling takes effect when the collider is refreshed.
  post->transform()->SetLocalScale({10, 1, 1});
  post->GetComponent<BoxCollider>()->Refresh();
  EXPECT_TRUE(Physics::Raycast({-16, 5, 0}, {0, -1, 0}, 10));
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformAndPushOthers) {
  Ground();
  Rigidbody* pusher = Body("Pusher", {-3, 0.5f, 0});
  pusher->isKinematic = true;
  Rigidbody* box = Body("Box", {0, 0.5f, 0});
  Steps(10);
  EXPECT_NEAR(pusher->position().y, 0.5f, 1e-6f);  // gravity leaves it alone
  // Moved by MovePosition: it travels and shoves the box along +x.
  for (int i = 0; i < 100; ++i) {
    pusher->MovePosition(pusher->position() + Vec3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher->position().x, 2.0f, 1e-4f);
  EXPECT_GT(box->position().x, 2.4f);
  // Moved by its transform it follows as well.
  pusher->transform()->SetPosition({-10, 0.5f, 5});
  Steps(1);
  EXPECT_NEAR(pusher->position().x, -10, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-10, 5, 5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject, pusher->gameObject());
  // Switching kinematic off hands the body back to gravity.
  pusher->transform()->SetPosition({-10, 3, 5});
  pusher->isKinematic = false;
  Steps(50);
  EXPECT_NEAR(pusher->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, ComponentsEnabledBeforeTheWorldJoinIt) {
  engine->RemoveService(world.get());
  world.reset();
  Rigidbody* rb = Body("Early", {0, 5, 0});
  rb->SetVelocity({1, 0, 0});
  world = std::make_unique<PhysicsWorld>();
  engine->AddService(world.get());
  EXPECT_EQ(world->bodyCount(), 1);
  Steps(5);
  EXPECT_LT(rb->position().y, 5.0f);
  EXPECT_GT(rb->position().x, 0.05f);
}

TEST_F(PhysicsTest, DestroyedAndDisabledPartsLeaveTheBody) {
  Ground();
  Rigidbody* rb = Body("Body", {0, 3, 0});
  Steps(1);
  rb->SetEnabled(false);  // the collider becomes static geometry where it is
  float y = rb->position().y;
  Steps(20);
  EXPECT_EQ(rb->position().y, y);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  rb->SetEnabled(true);
  Steps(60);
  EXPECT_LT(rb->position().y, 1.0f);
  GameObject::Destroy(rb->gameObject());
  Steps(1);
  EXPECT_EQ(world->bodyCount(), 0);
  EXPECT_EQ(world->colliderCount(), 1);  // the ground
}

TEST_F(PhysicsTest, ShapesRestAtTheirSize) {
  Ground();
  GameObject* s = GameObject::Create("Sphere");
  s->transform()->SetPosition({0, 3, 0});
  s->AddComponent<Rigidbody>();
  s->AddComponent<SphereCollider>()->radius = 0.7f;
  GameObject* c = GameObject::Create("Capsule");
  c->transform()->SetPosition({5, 3, 0});
  c->AddComponent<Rigidbody>()->constraints = kFreezeRotation;
  c->AddComponent<CapsuleCollider>()->height = 3;
  Steps(120);
  EXPECT_NEAR(s->transform()->position().y, 0.7f, 0.03f);
  EXPECT_NEAR(c->transform()->position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, BadSizesAreNamedAndDefaulted) {
  log::Capture cap;
  log::SetEcho(false);
  GameObject* g = GameObject::Create("Broken");
  g->AddComponent<BoxCollider>()->size = Vec3(0, 1, 1);
  GameObject* m = GameObject::Create("NoMesh");
  m->AddComponent<MeshCollider>();
  world->Sync();
  log::SetEcho(true);
  EXPECT_TRUE(cap.Contains("Broken: BoxCollider.size"));
  EXPECT_TRUE(cap.Contains("NoMesh: MeshCollider has no mesh"));
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10));  // the 1 m default box
}

// Values past what the step can take are load errors that keep the
// defaults, so the body still falls like a body.
TEST_F(PhysicsTest, ABodyWithValuesPastItsLimitsKeepsItsDefaultsAndSaysWhich) {
  nlohmann::json doc;
  std::string err;
  ASSERT_TRUE(ContentLoader::ParseText(R"({"objects": [{"name": "Wild", "position": [0, 5, 0], "components": [
      {"type": "Rigidbody", "mass": 0, "drag": -3, "angularDrag": 1e30, "centerOfMass": [1e38, 0, 0]},
      {"type": "BoxCollider"}]}]})", "Wild.json", doc, err)) << err;
  std::vector<std::string> errors;
  auto roots = ContentLoader::Build(doc["objects"], "Wild.json", SceneManager::GetActiveScene(), nullptr, errors);
  ContentLoader::Activate(roots);
  std::string all;
  for (auto& e : errors) all += e + "\n";
  for (const char* field : {"Rigidbody.mass", "Rigidbody.drag", "Rigidbody.angularDrag", "Rigidbody.centerOfMass"})
    EXPECT_NE(all.find(std::string("Wild: ") + field + ": out of range"), std::string::npos) << field << "\n" << all;
  ASSERT_EQ(roots.size(), 1u);
  auto* rb = roots[0]->GetComponent<Rigidbody>();
  Rigidbody defaults;
  EXPECT_EQ(rb->mass, defaults.mass);
  EXPECT_EQ(rb->drag, defaults.drag);
  EXPECT_EQ(rb->centerOfMass, defaults.centerOfMass);
  Steps(25);
  EXPECT_TRUE(math::IsFinite(rb->transform()->position()));
  EXPECT_LT(rb->transform()->position().y, 5.0f);
}

TEST_F(PhysicsTest, MeshColliderTakesASiblingsMesh) {
  GameObject* g = GameObject::Create("Ramp");
  auto* piece = g->AddComponent<TrackPiece>();
  piece->kind = TrackPieceKind::ramp;
  piece->length = 10;
  piece->height = 2;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);  // half way up the incline
  EXPECT_EQ(hit.collider, piece);
  // A plain MeshCollider beside a mesh maker uses its mesh too.
  GameObject* h = GameObject::Create("Copy");
  h->transform()->SetPosition({20, 0, 0});
  auto* p2 = h->AddComponent<TrackPiece>();
  p2->SetEnabled(false);
  p2->kind = TrackPieceKind::platform;
  p2->height = 3;
  h->AddComponent<MeshCollider>();
  ASSERT_TRUE(Physics::Raycast({20, 10, 5}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
  EXPECT_EQ(hit.collider->Type().name, "MeshCollider");
}

// The kit's pieces collide as solids: the flat and convex ones as one box
// or hull (a thin deck made deep enough to push a car back up), the curved
// ones as their triangles.
TEST(SolidShape, KitPiecesSplitByShape) {
  struct Case {
    const char* name;
    MeshData mesh;
    bool convex;
    float depth;  // how far the collider reaches below its top, metres (0: not checked)
  };
  const Case cases[] = {
      {"thin deck", track_kit::Straight(20, 6, 0.3f), true, kMinSolidDepth},
      {"thick deck", track_kit::Straight(20, 6, 2), true, 2},
      {"ramp", track_kit::Ramp(20, 6, 4), true, 4},
      {"platform", track_kit::Platform(10, 6, 5), true, 5},
      {"wall", track_kit::Wall(6, 3, 1), true, 3},
      {"pillar", track_kit::Pillar(1, 8, 12), true, 8},
      {"kicker", track_kit::Kicker(8, 6, 25, 16), false, 0},
      {"loop", track_kit::Loop(10, 6, 8, 0.4f, 64), false, 0},
      {"quarter pipe", track_kit::QuarterPipe(6, 6, 90, 0.5f, 16), false, 0},
  };
  for (const Case& c : cases) {
    SolidParts parts = SplitSolid(c.mesh, Vec3(1));
    EXPECT_EQ(parts.convex, c.convex) << c.name;
    EXPECT_EQ(parts.pieces.size(), c.convex ? 1u : 0u) << c.name;
    if (c.depth > 0 && !parts.pieces.empty()) {
      float lo = 1e9f, hi = -1e9f;
      for (Vec3 p : parts.pieces[0]) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
      EXPECT_NEAR(hi - lo, c.depth, 1e-3f) << c.name;
    }
  }
  EXPECT_TRUE(SplitSolid(MeshData{}, Vec3(1)).pieces.empty());
}

// A box that lands fast on a thin deck, or starts half a metre inside it,
// ends on top: the deck is a solid, not a skin to fall through.
TEST_F(PhysicsTest, AThinDeckPushesBodiesUpNotThrough) {
  struct Case {
    const char* name;
    float startY, fallSpeed;
  };
  const Case cases[] = {{"hard landing", 1.0f, -40}, {"half sunk", -0.45f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* deck = GameObject::Create("Deck");
    auto* piece = deck->AddComponent<TrackPiece>();
    piece->kind = TrackPieceKind::straight;
    piece->length = 20;
    piece->thickness = 0.3f;
    deck->transform()->SetPosition({0, 0, -10});
    Rigidbody* rb = Body("Car", {0, c.startY, 0});
    rb->SetVelocity(Vec3(0, c.fallSpeed, 0));
    Steps(150);
    EXPECT_GT(rb->transform()->position().y, 0.3f);
    EXPECT_LT(rb->transform()->position().y, 0.7f);
    GameObject::DestroyImmediate(rb->gameObject());
    GameObject::DestroyImmediate(deck);
    Steps(1);
  }
}

}  // namespace

// Drawn between its last two steps: at 144 frames per second a body shows a
// new position on every frame, on its path, while the steps underneath stay
// the steps; a body without interpolation shows the step poses; a teleport
// shows at once.
// A heap of boxes falls the same way, to the bit, whether or not a body
// elsewhere joined the world a few steps in and left it again: a car spawned
// one frame sooner must not change how the level's pins fall.
TEST_F(PhysicsTest, AHeapFallsTheSameWhateverHappensFarAway) {
  auto run = [&](bool visitor) {
    engine.reset();
    world.reset();
    engine = std::make_unique<Engine>();
    engine->NewScene("Test");
    world = std::make_unique<PhysicsWorld>();
    engine->AddService(world.get());
    Ground();
    std::vector<Rigidbody*> heap;
    for (int i = 0; i < 12; ++i) {
      Rigidbody* rb = Body("Box" + std::to_string(i), {0.3f * (i % 3), 0.6f + 1.05f * i, 0.25f * (i % 2)});
      rb->transform()->SetRotation(math::Euler(7.0f * i, 11.0f * i, 5.0f * i));
      heap.push_back(rb);
    }
    GameObject* far = nullptr;
    for (int step = 0; step < 200; ++step) {
      if (visitor && step == 3) far = Body("Visitor", {40, 0.5f, 0})->gameObject();
      if (visitor && step == 40) GameObject::Destroy(far);
      Steps(1);
    }
    std::vector<float> poses;
    for (Rigidbody* rb : heap) {
      Vec3 p = rb->position();
      Quat q = rb->rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return poses;
  };
  std::vector<float> alone = run(false), visited = run(true);
  ASSERT_EQ(alone.size(), visited.size());
  for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i], visited[i]) << "box " << i / 7 << " value " << i % 7;
}

TEST_F(PhysicsTest, InterpolatedBodyShowsADistinctPoseEveryFrameAndStepsAsBefore) {
  Rigidbody* smooth = Body("Smooth", {0, 10, 0});
  Rigidbody* plain = Body("Plain", {5, 10, 0});
  for (Rigidbody* rb : {smooth, plain}) {
    rb->useGravity = false;
    rb->angularDrag = 0;
  }
  smooth->interpolation = RigidbodyInterpolation::Interpolate;
  Step(1, kStep);
  smooth->SetVelocity({10, 0, 0});
  plain->SetVelocity({10, 0, 0});
  std::vector<float> drawn, plainDrawn;
  for (int i = 0; i < 144; ++i) {
    Step(1, 1.0f / 144.0f);
    drawn.push_back(smooth->transform()->position().x);
    plainDrawn.push_back(plain->transform()->position().x - 5);
  }
  int plainRepeats = 0;
  // From the first step that moved (drawing trails the steps by one step):
  // 10 m/s at 144 Hz is about 6.9 cm a frame, never the same pose twice.
  for (size_t i = 4; i < drawn.size(); ++i) {
    EXPECT_NEAR(drawn[i] - drawn[i - 1], 10.0f / 144.0f, 0.01f) << "frame " << i;
    plainRepeats += plainDrawn[i] == plainDrawn[i - 1];
  }
  EXPECT_GT(plainRepeats, 50);  // step poses: held for two or three frames
  // The drawn pose trails the stepped one by less than a step, and the
  // stepping itself is that of the plain body.
  EXPECT_NEAR(plainDrawn.back() - drawn.back(), 0.1f, 0.1001f);
  Step(1, 0.02f);
  EXPECT_NEAR(smooth->velocity().x, 10.0f, 1e-3f);
  EXPECT_NEAR(smooth->transform()->position().x + 0.0f, plain->transform()->position().x - 5, 0.2f);
  // A teleport by game code between steps shows as it is.
  smooth->transform()->SetPosition({0, 20, 0});
  Step(1, 1.0f / 144.0f);
  EXPECT_NEAR(smooth->transform()->position().y, 20.0f, 0.2f);
  EXPECT_NEAR(smooth->transform()->position().x, 0.0f, 0.2f);
}

// A box left on the ground falls asleep; each of these must wake it, and it
// must then do what an awake box would.
TEST_F(PhysicsTest, ASleepingBodyWakesToWhatConcernsIt) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody* box, GameObject* ground)> act;
    std::function<bool(Rigidbody* box)> reacted;
  };
  auto moved = [](Rigidbody* b) { return glm::length(b->position() - Vec3(0, 0.5f, 0)) > 0.2f; };
  auto fell = [](Rigidbody* b) { return b->position().y < -0.5f; };
  const Case cases[] = {
      {"impulse", [](Rigidbody* b, GameObject*) { b->AddForce({0, 0, 5}, ForceMode::Impulse); }, moved},
      {"velocity", [](Rigidbody* b, GameObject*) { b->SetVelocity({0, 0, 5}); }, moved},
      {"teleport", [](Rigidbody* b, GameObject*) { b->transform()->SetPosition({0, 3, 0}); },
       [](Rigidbody* b) { return b->position().y < 2.9f; }},
      {"support moved away", [](Rigidbody*, GameObject* g) { g->transform()->SetPosition({0, -0.5f, 200}); }, fell},
      {"support gone", [](Rigidbody*, GameObject* g) { g->SetActive(false); }, fell},
      {"gravity turned", [](Rigidbody*, GameObject*) { Physics::SetGravity({0, 9.81f, 0}); },
       [](Rigidbody* b) { return b->position().y > 1.0f; }},
      {"hit by a falling box",
       [this](Rigidbody*, GameObject*) {
         Rigidbody* r = Body("Rock", {0.6f, 3, 0});
         r->mass = 20;
         r->SetVelocity({0, -10, 0});
       },
       moved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* ground = Ground();
    Rigidbody* box = Body("Box", {0, 0.5f, 0});
    Rigidbody* deck = Body("Deck", {10, 0.5f, 0});
    deck->isKinematic = true;  // stays awake to carry what stands on it
    Steps(150);                // three seconds at rest
    ASSERT_TRUE(box->IsSleeping());
    EXPECT_FALSE(deck->IsSleeping());
    c.act(box, ground);
    Steps(50);
    EXPECT_FALSE(box->IsSleeping());
    EXPECT_TRUE(c.reacted(box)) << "box at " << box->position().x << ", " << box->position().y << ", "
                                << box->position().z;
    Physics::SetGravity({0, -9.81f, 0});
    for (Rigidbody* rb : GameObject::FindObjectsOfType<Rigidbody>(true)) GameObject::DestroyImmediate(rb->gameObject());
    GameObject::DestroyImmediate(ground);
    Steps(1);
  }
}

}  // namespace sky
