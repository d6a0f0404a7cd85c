// The vehicle package on the test bench scene, through the real frame loop:
// Engine + PhysicsWorld, content from the game's own content folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "platform/vehicle/wheel_collider.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;

struct Inputs {
  float throttle = 0, brake = 0, handbrake = 0, steer = 0, boost = 0;
};

// Counts the trigger volumes the car's body enters and leaves.
class ZoneCounter : public Component {
  SKY_COMPONENT(ZoneCounter, Component)
 public:
  int enters = 0, exits = 0;
  std::string last;
  void OnTriggerEnter(Collider* c) override {
    ++enters;
    last = c->gameObject()->name;
  }
  void OnTriggerExit(Collider*) override { ++exits; }
};
SKY_REGISTER(ZoneCounter) {}

class BenchTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    world = std::make_unique<PhysicsWorld>();
    engine->AddService(world.get());
    std::string err;
    ASSERT_TRUE(engine->LoadSceneNow("TestBench", LoadSceneMode::Single, &err)) << err;
    EXPECT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
    car = VehicleController::instance.get();
    ASSERT_NE(car, nullptr);
    rb = car->rigidbody();
    ASSERT_NE(rb, nullptr);
    Settle();
  }
  void TearDown() override {
    engine.reset();
    world.reset();
    VehicleController::SetInputSource(nullptr);
    EngineTest::TearDown();
  }
  // Lets the car sink onto its springs.
  void Settle() { Drive({}, 1.0f); }
  void Place(Vec3 p, float headingDegrees = 0) {
    rb->SetPosition(p);
    rb->SetRotation(math::Euler(0, headingDegrees, 0));
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
    Settle();
  }
  void Set(const Inputs& in) {
    car->throttleInput = in.throttle;
    car->brakeInput = in.brake;
    car->handbrakeInput = in.handbrake;
    car->steerInput = in.steer;
    car->boostInput = in.boost;
  }
  // Drives for `seconds` with one physics step per frame; `each` runs after every frame.
  template <class F = std::nullptr_t>
  void Drive(const Inputs& in, float seconds, F each = nullptr) {
    int n = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < n; ++i) {
      Set(in);
      Step(1, kStep);
      if constexpr (!std::is_same_v<F, std::nullptr_t>) each();
    }
  }
  Vec3 pos() const { return car->transform()->position(); }
  Vec3 up() const { return car->transform()->up(); }
  float heading() const {
    Vec3 f = car->transform()->forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
  }

  std::unique_ptr<PhysicsWorld> world;
  VehicleController* car = nullptr;
  Rigidbody* rb = nullptr;
};

// The drawn wheels sit where the physics has them: under their hard points
// on the springs, the front ones turned the way the car steers, every one
// rolled forward by the way the car went.
TEST_F(BenchTest, WheelModelsFollowSteeringSuspensionAndRolling) {
  struct Case {
    const char* name;
    float steer;
    float turn;  // sign of a front wheel's turn to the right
  };
  const Case cases[] = {{"straight", 0, 0}, {"left", -1, -1}, {"right", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place({0, 0, -350});
    Drive({0, 1, 0, c.steer, 0}, 0.5f);  // brake held: the wheels turn, the car stays
    Quat inv = glm::inverse(car->transform()->rotation());
    for (WheelCollider* w : car->wheels()) {
      SCOPED_TRACE(w->gameObject()->name);
      Transform* m = w->model.get();
      ASSERT_NE(m, nullptr);
      Quat rel = inv * m->rotation();
      Vec3 axle = rel * Vec3(1, 0, 0);
      EXPECT_NEAR(axle.y, 0, 0.02f);  // the axle stays level with the car
      if (w->steer && c.turn != 0) EXPECT_GT(-axle.z * c.turn, std::sin(10 * math::kDeg2Rad));
      else EXPECT_NEAR(axle.z, 0, 0.01f);
      Vec3 at = car->transform()->InverseTransformPoint(m->position());
      Vec3 hard = car->transform()->InverseTransformPoint(w->transform()->position());
      EXPECT_NEAR(at.x, hard.x, 0.01f);
      EXPECT_NEAR(at.z, hard.z, 0.01f);
      EXPECT_LE(at.y, hard.y + 0.001f);
      EXPECT_GE(at.y, hard.y - w->suspensionDistance - 0.05f);
    }
  }
  // Coasting forward: a rear wheel turns about its axle by distance / radius.
  Place({0, 0, -350});
  WheelCollider* rear = nullptr;
  for (WheelCollider* w : car->wheels())
    if (!w->steer) rear = w;
  ASSERT_NE(rear, nullptr);
  Quat inv = glm::inverse(car->transform()->rotation());
  Vec3 up0 = inv * rear->model.get()->rotation() * Vec3(0, 1, 0);
  Vec3 from = pos();
  rb->SetVelocity(car->transform()->forward() * 5.0f);
  Drive({}, 0.06f);
  float d = glm::length(pos() - from);
  Vec3 up1 = glm::inverse(car->transform()->rotation()) * rear->model.get()->rotation() * Vec3(0, 1, 0);
  float angle = std::atan2(glm::dot(glm::cross(up0, up1), Vec3(1, 0, 0)), glm::dot(up0, up1));
  EXPECT_NEAR(angle, d / rear->radius, 0.2f * d / rear->radius);  // forward is positive about +x
}

TEST_F(BenchTest, RestsOnItsFourWheels) {
  ASSERT_EQ(car->wheels().size(), 4u);
  EXPECT_TRUE(car->AllWheelsGrounded());
  EXPECT_NEAR(pos().y, 0.0f, 0.1f);
  EXPECT_GT(up().y, 0.999f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  WheelHit hit;
  ASSERT_TRUE(car->wheels()[0]->GetGroundHit(hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
  EXPECT_GT(hit.normal.y, 0.99f);
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
  EXPECT_GT(hit.force, 1000.0f);  // a quarter of the car's weight, about 2.9 kN
}

// The collider the wheels stand on goes (destroyed or switched off) and a
// frame passes with no physics step, as it does above 50 frames a second:
// the wheels' ground reads as no collider, never as the freed one.
TEST_F(BenchTest, GroundThatGoesBetweenTwoStepsReadsAsNone) {
  enum class Gone { Destroyed, Deactivated, ColliderDisabled };
  for (Gone how : {Gone::Destroyed, Gone::Deactivated, Gone::ColliderDisabled}) {
    SCOPED_TRACE(static_cast<int>(how));
    GameObject* pad = GameObject::Create("Pad");
    pad->transform()->SetPosition({0, 0.1f, -300});
    auto* box = pad->AddComponent<BoxCollider>();
    box->size = Vec3(8, 0.2f, 8);
    Place({0, 0.3f, -300});
    WheelHit hit;
    ASSERT_TRUE(car->wheels()[0]->GetGroundHit(hit));
    ASSERT_NE(hit.collider, nullptr);
    ASSERT_EQ(hit.collider->gameObject()->name, "Pad");
    if (how == Gone::Destroyed) GameObject::DestroyImmediate(pad);
    else if (how == Gone::Deactivated) pad->SetActive(false);
    else box->SetEnabled(false);
    Step(1, kStep / 4);  // a frame too short for a physics step
    for (WheelCollider* w : car->wheels()) {
      WheelHit h;
      if (w->GetGroundHit(h)) {
        EXPECT_EQ(h.collider, nullptr);
      }
    }
    Drive({}, 0.5f);  // and the car drops onto the ground below
    ASSERT_TRUE(car->wheels()[0]->GetGroundHit(hit));
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
    if (how != Gone::Destroyed) GameObject::DestroyImmediate(pad);
  }
}

// A wheel destroyed under a moving car: the car rebuilds its raycast vehicle
// on the wheels left and keeps driving (under the sanitizers, no use after
// free), whether the wheel goes at the end of the frame or at once.
TEST_F(BenchTest, LosingAWheelMidDriveRebuildsOnTheRest) {
  Place({0, 0, -300});
  Drive({.throttle = 1}, 1.0f);
  size_t left = car->wheels().size();
  ASSERT_EQ(left, 4u);
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    GameObject* lost = car->wheels().back()->gameObject();
    if (immediate) GameObject::DestroyImmediate(lost);
    else GameObject::Destroy(lost);
    float z = pos().z;
    Drive({.throttle = 1, .steer = 0.3f}, 1.0f);
    EXPECT_EQ(car->wheels().size(), --left);
    for (WheelCollider* w : car->wheels()) EXPECT_EQ(w->controller(), car);
    EXPECT_TRUE(car->AnyWheelGrounded());
    EXPECT_GT(pos().z, z + 1.0f);  // still driven forward
  }
}

TEST_F(BenchTest, AcceleratesThroughTheGearsInAStraightLine) {
  Place({0, 0, -300});
  Drive({.throttle = 1}, 6.0f);
  EXPECT_GT(car->speed, 90.0f);  // km/h
  EXPECT_GT(car->currentGear, 2);
  EXPECT_GT(car->forwardSpeed(), 0);
  EXPECT_NEAR(pos().x, 0.0f, 0.5f);
  EXPECT_NEAR(heading(), 0.0f, 2.0f);
  EXPECT_TRUE(car->AllWheelsGrounded());
}

TEST_F(BenchTest, BrakesToAStopThenReverses) {
  Place({0, 0, -300});
  Drive({.throttle = 1}, 4.0f);
  float before = car->speed;
  ASSERT_GT(before, 60.0f);
  float z0 = pos().z;
  Drive({.brake = 1}, 0.5f);
  EXPECT_LT(car->speed, before - 10);
  int steps = 0;
  while (car->forwardSpeed() > 0.2f && steps < 500) {
    Drive({.brake = 1}, kStep);
    ++steps;
  }
  EXPECT_LT(steps, 250) << "still rolling after 5 s of braking";
  float distance = pos().z - z0;
  EXPECT_LT(distance, 60.0f);
  EXPECT_NEAR(heading(), 0.0f, 3.0f);
  // Holding the brake at a standstill backs the car up.
  Drive({.brake = 1}, 2.0f);
  EXPECT_EQ(car->currentGear, -1);
  EXPECT_LT(car->forwardSpeed(), -1.0f);
  EXPECT_LE(car->speed, car->maxReverseSpeed + 2);
}

TEST_F(BenchTest, SteersBothWays) {
  struct Case {
    float steer;
    float sign;  // of the heading change and of the sideways move
  } cases[] = {{-1, -1}, {1, 1}};
  for (const Case& c : cases) {
    Place({0, 0, -300});
    Drive({.throttle = 1}, 2.0f);
    Drive({.throttle = 0.5f, .steer = c.steer}, 2.0f);
    EXPECT_GT(heading() * c.sign, 30.0f) << c.steer;
    EXPECT_GT(pos().x * c.sign, 3.0f) << c.steer;
    EXPECT_GT(up().y, 0.95f) << "rolled over steering " << c.steer;
    EXPECT_TRUE(car->AnyWheelGrounded());
  }
}

TEST_F(BenchTest, TakesTheRampsAndLandsOnItsWheels) {
  struct Case {
    const char* piece;
    float x;          // the lane
    float lip;        // metres, the piece's top
    float takeOffZ;   // where the piece ends
  } cases[] = {{"Ramp", 0, 3.0f, 84}, {"Kicker", -40, 1.75f, 77}};
  for (const Case& c : cases) {
    Place({c.x, 0, 0});
    bool flew = false;
    float highest = 0, minUp = 1;
    Drive({.throttle = 1, .boost = 1}, 7.0f, [&] {
      if (!car->AnyWheelGrounded() && pos().z > c.takeOffZ) flew = true;
      highest = std::max(highest, pos().y);
      minUp = std::min(minUp, up().y);
    });
    EXPECT_TRUE(flew) << c.piece;
    EXPECT_GT(highest, c.lip + 0.5f) << c.piece;
    EXPECT_GT(pos().z, c.takeOffZ + 30) << c.piece;
    Drive({}, 1.0f, [&] { minUp = std::min(minUp, up().y); });
    EXPECT_GT(minUp, 0.8f) << c.piece << ": tipped over in the air or on landing";
    EXPECT_TRUE(car->AllWheelsGrounded()) << c.piece;
    EXPECT_GT(up().y, 0.98f) << c.piece;
    EXPECT_NEAR(pos().y, 0.0f, 0.15f) << c.piece;
    EXPECT_NEAR(pos().x, c.x, 1.5f) << c.piece;
  }
}

TEST_F(BenchTest, GoesRoundTheLoopAtSpeed) {
  Place({40, 0, 20});
  float highest = 0, minUp = 1;
  Drive({.throttle = 1}, 9.0f, [&] {
    highest = std::max(highest, pos().y);
    minUp = std::min(minUp, up().y);
  });
  EXPECT_GT(highest, 17.0f);  // near the top of a 10 m loop
  EXPECT_LT(minUp, -0.9f);    // upside down at the top
  // Out the other side, on the exit lane, upright and still driving.
  EXPECT_GT(pos().z, 110.0f);
  EXPECT_NEAR(pos().x, 48.0f, 2.5f);  // one lane offset (8 m) to the side
  EXPECT_GT(up().y, 0.95f);
  EXPECT_TRUE(car->AllWheelsGrounded());
  EXPECT_GT(car->speed, 50.0f);
}

TEST_F(BenchTest, ATriggerVolumeReportsOneEnterAndOneExit) {
  GameObject* zone = GameObject::Find("TestZone");
  ASSERT_NE(zone, nullptr);
  auto* zoneSide = zone->AddComponent<ZoneCounter>();
  auto* carSide = car->gameObject()->AddComponent<ZoneCounter>();
  Drive({.throttle = 1}, 3.5f);
  ASSERT_GT(pos().z, 40.0f);
  EXPECT_EQ(zoneSide->enters, 1);
  EXPECT_EQ(zoneSide->exits, 1);
  EXPECT_EQ(zoneSide->last, "Body");  // the car's body collider, a child of the car
  EXPECT_EQ(carSide->enters, 1);
  EXPECT_EQ(carSide->exits, 1);
  EXPECT_EQ(carSide->last, "TestZone");
}

// A car held by a kinematic lift that rises at a steady speed sits on its springs
// as it does at rest: the dampers work on the speed relative to the lift
// (ground that is not fixed), not on the car's own climb.
TEST_F(BenchTest, SpringsOnARisingLiftSitAsOnStillGround) {
  GameObject* lift = GameObject::Create("Lift");
  lift->transform()->SetPosition({-60, 6, 0});
  lift->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject::Create("Deck", lift->transform())->AddComponent<BoxCollider>()->size = {10, 0.5f, 10};
  Place({-60, 7.2f, 0});
  car->transform()->SetParent(lift->transform(), true);  // taken in, as a turning ramp does
  auto compression = [&] {
    float sum = 0;
    for (WheelCollider* w : car->wheels()) sum += w->compression();
    return sum / static_cast<float>(car->wheels().size());
  };
  ASSERT_TRUE(car->AllWheelsGrounded());
  float still = compression();
  ASSERT_GT(still, 0.05f);
  const float rise = 3;  // m/s
  float lowest = 1, highest = 0;
  int n = 0;
  Drive({}, 2.0f, [&] {
    lift->transform()->SetPosition(lift->transform()->position() + Vec3(0, rise * kStep, 0));
    if (++n < 25) return;  // past the start of the climb
    lowest = std::min(lowest, compression());
    highest = std::max(highest, compression());
  });
  EXPECT_TRUE(car->AllWheelsGrounded());
  EXPECT_NEAR(rb->velocity().y, rise, 0.1f);
  EXPECT_NEAR(lowest, still, 0.03f);
  EXPECT_NEAR(highest, still, 0.03f);
}

// The HUD's side of the contract, as a test double.
struct FakeHud : VehicleInputSource {
  DriverInputs in;
  float nos = -1;
  DriverInputs ReadDriverInputs() const override { return in; }
  void WriteNitro(float amount) override { nos = amount; }
};

// A source that is an engine object (the HUD) is held by handle: once it is
// destroyed without signing off, the car reads no source instead of a freed one.
class HudComponent : public Component, public VehicleInputSource {
  SKY_COMPONENT(HudComponent, Component)
 public:
  DriverInputs in;
  DriverInputs ReadDriverInputs() const override { return in; }
  void WriteNitro(float) override {}
};
SKY_REGISTER(HudComponent) {}

TEST_F(BenchTest, ADestroyedInputSourceReadsAsNone) {
  GameObject* hudObject = GameObject::Create("Hud");
  auto* hud = hudObject->AddComponent<HudComponent>();
  VehicleController::SetInputSource(hud);
  hud->in.gas = 1;
  Step(1, kStep);
  EXPECT_EQ(car->throttleInput, 1);
  EXPECT_EQ(VehicleController::inputSource(), hud);
  GameObject::DestroyImmediate(hudObject);
  EXPECT_EQ(VehicleController::inputSource(), nullptr);
  car->throttleInput = 0.25f;
  Step(1, kStep);
  EXPECT_EQ(car->throttleInput, 0.25f);
}

TEST_F(BenchTest, CopiesTheInputSourceEachFrameAndHoldsUntilFirstGas) {
  FakeHud hud;
  VehicleController::SetInputSource(&hud);
  hud.in.steer = 1;
  hud.in.handbrake = 0;
  Step(1, kStep);
  EXPECT_EQ(car->steerInput, 1);
  EXPECT_EQ(car->handbrakeInput, 1);  // held at the start
  EXPECT_EQ(hud.nos, car->NoS);
  hud.in = {.gas = 1, .handbrake = 10};
  Step(1, kStep);
  EXPECT_EQ(car->throttleInput, 1);
  EXPECT_EQ(car->handbrakeInput, 10);
  hud.in = {};
  Step(1, kStep);
  EXPECT_EQ(car->handbrakeInput, 0);  // the first gas ended the hold for good
  EXPECT_EQ(car->throttleInput, 0);
  // A controller that does not take player input keeps its own.
  car->usePlayerInput = false;
  car->throttleInput = 0.5f;
  hud.in.gas = 1;
  Step(1, kStep);
  EXPECT_EQ(car->throttleInput, 0.5f);
}

TEST_F(BenchTest, NitroBurnsRefillsAndPushes) {
  Place({0, 0, -300});
  car->NoS = 50;
  Drive({.throttle = 1, .boost = 1}, 1.0f);
  EXPECT_TRUE(car->nitroBurning);
  EXPECT_NEAR(car->NoS, 50 - car->nitroBurnRate * 1.0f, 0.5f);
  float boosted = car->speed;
  Drive({.throttle = 1, .boost = 0.5f}, 1.0f);  // below 0.8: no burn
  EXPECT_FALSE(car->nitroBurning);
  EXPECT_NEAR(car->NoS, 30 + car->nitroRefillRate, 0.1f);
  // Nothing burns at 5 or below.
  car->NoS = 5;
  Drive({.throttle = 1, .boost = 1}, kStep);
  EXPECT_FALSE(car->nitroBurning);
  // Top-ups above 100 are kept, not clipped back by the refill.
  car->NoS = 105;
  Drive({}, 0.5f);
  EXPECT_EQ(car->NoS, 105);
  // The same run without boost is slower.
  Place({0, 0, -300});
  Drive({.throttle = 1}, 1.0f);
  EXPECT_LT(car->speed, boosted - 3);
}

// What a game-side stunt extension sees: the order of the hooks in a step
// and the nitro push held back while a rotation is armed.
std::vector<std::string>& HookLog() {
  static std::vector<std::string> l;
  return l;
}
class StuntProbe : public VehicleController {
  SKY_COMPONENT(StuntProbe, VehicleController)
 public:
  bool armed = false;
  int burns = 0;

 protected:
  void EngineStep(float dt) override {
    HookLog().push_back("engine");
    VehicleController::EngineStep(dt);
  }
  void AirborneStep(float) override { HookLog().push_back("airborne"); }
  bool HasArmedRotation() const override { return armed; }
  void OnNitroBurn() override { ++burns; }
  void NitroStep(float dt) override {
    HookLog().push_back("nitro");
    VehicleController::NitroStep(dt);
  }
  void DrivingAidsStep(float dt) override {
    HookLog().push_back("aids");
    VehicleController::DrivingAidsStep(dt);
  }
  void DownForceStep(float) override { HookLog().push_back("downforce"); }
  void RotationStep(float) override { HookLog().push_back("rotation"); }
};
SKY_REGISTER(StuntProbe) {}

TEST_F(BenchTest, DerivedControllerHooksRunInTheStepOrder) {
  // The bench car rebuilt as the probe type: same parts, the probe's behaviour.
  GameObject* g = GameObject::Create("Probe");
  g->transform()->SetPosition({-100, 0, -300});
  auto* body = g->AddComponent<Rigidbody>();
  body->mass = 1200;
  body->centerOfMass = {0, 0.5f, 0};
  auto* probe = g->AddComponent<StuntProbe>();
  GameObject::Create("Body", g->transform())->AddComponent<BoxCollider>()->size = {1.8f, 0.9f, 4.2f};
  g->transform()->Find("Body")->SetLocalPosition({0, 0.95f, 0});
  for (Vec3 p : {Vec3(-0.82f, 0.72f, 1.35f), Vec3(0.82f, 0.72f, 1.35f), Vec3(-0.82f, 0.72f, -1.35f),
                 Vec3(0.82f, 0.72f, -1.35f)}) {
    GameObject* w = GameObject::Create("Wheel", g->transform());
    w->transform()->SetLocalPosition(p);
    w->AddComponent<WheelCollider>()->motor = true;
  }
  EXPECT_EQ(VehicleController::instance.get(), probe);  // the newest controller
  HookLog().clear();
  Step(1, kStep);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"engine", "airborne", "nitro", "aids", "downforce", "rotation"}));

  // Armed: nitro burns and reports, but does not push.
  auto run = [&](bool armed) {
    body->SetPosition({-100, 0, -300});
    body->SetRotation(math::Identity());
    body->SetVelocity(Vec3(0));
    probe->armed = armed;
    probe->NoS = 100;
    probe->burns = 0;
    for (int i = 0; i < 50; ++i) {
      probe->throttleInput = 1;
      probe->boostInput = 1;
      Step(1, kStep);
    }
    return probe->forwardSpeed();
  };
  float pushed = run(false);
  EXPECT_EQ(probe->burns, 50);
  float held = run(true);
  EXPECT_EQ(probe->burns, 50);
  EXPECT_LT(probe->NoS, 100);
  EXPECT_GT(pushed, held + 2);  // 9 kN for a second on 1.2 t: about 7 m/s
}

TEST_F(BenchTest, CameraChasesSwitchesModesAndLetsGo) {
  VehicleCamera* cam = VehicleCamera::instance.get();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->playerCar.get(), car);
  VehicleSceneManager* m = VehicleSceneManager::instance.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->activePlayerVehicle.get(), car);
  EXPECT_EQ(m->activePlayerCamera.get(), cam);
  EXPECT_EQ(m->activeMainCamera.get(), cam->gameObject());

  Place({0, 0, -300});
  Drive({.throttle = 1}, 3.0f);
  Vec3 behind = pos() - cam->transform()->position();
  EXPECT_GT(behind.z, cam->followDistance * 0.6f);  // behind the car, roughly at the distance
  EXPECT_LT(behind.z, cam->followDistance * 1.6f);
  EXPECT_GT(glm::dot(cam->transform()->forward(), glm::normalize(behind)), 0.9f);  // looking at it

  struct Case {
    int direction;
    VehicleCamera::CameraMode expected;
  } cases[] = {{1, VehicleCamera::CameraMode::FPS},
               {1, VehicleCamera::CameraMode::WHEEL},
               {-1, VehicleCamera::CameraMode::FPS},
               {-1, VehicleCamera::CameraMode::TPS},
               {-1, VehicleCamera::CameraMode::TOP}};
  for (const Case& c : cases) {
    VehicleCamera::CameraMode was = cam->cameraMode;
    cam->cameraSwitchCount = c.direction;
    cam->ChangeCamera();
    EXPECT_EQ(cam->cameraMode, c.expected);
    EXPECT_EQ(cam->lastCameraMode, was);
  }
  Drive({.throttle = 1}, 0.1f);
  EXPECT_NEAR(cam->transform()->position().y - pos().y, cam->topHeight, 0.5f);

  cam->RemoveTarget();
  Vec3 stay = cam->transform()->position();
  Drive({.throttle = 1}, 1.0f);
  EXPECT_EQ(cam->transform()->position(), stay);
  EXPECT_FALSE(cam->playerCar);
}

// A wall comes between the car and its chase camera: the camera pulls in to
// the car's side at once, and when the wall goes it eases back out rather
// than jumping (a post or a gap in a loop's band flicking past).
TEST_F(BenchTest, ChaseCameraPullsInFrontOfAWallAndEasesBackOut) {
  VehicleCamera* cam = VehicleCamera::instance.get();
  ASSERT_NE(cam, nullptr);
  Place({0, 0, -300});
  cam->SnapToTarget();
  Drive({}, 0.5f);
  auto distance = [&] { return glm::length(cam->transform()->position() - pos()); };
  float open = distance();
  ASSERT_GT(open, cam->followDistance * 0.9f);

  float wallZ = pos().z - 3.0f;
  GameObject* wall = GameObject::Create("Wall");
  wall->SetActive(false);
  wall->transform()->SetPosition(Vec3(0, 2, wallZ));
  wall->AddComponent<BoxCollider>()->size = Vec3(12, 8, 0.4f);
  wall->SetActive(true);
  Drive({}, 0.1f);
  EXPECT_GT(cam->transform()->position().z, wallZ + 0.2f + 0.1f) << "the camera is in or behind the wall";
  EXPECT_LT(distance(), 3.5f);

  wall->SetActive(false);
  float last = distance(), biggestStep = 0;
  Drive({}, 1.5f, [&] {
    biggestStep = std::max(biggestStep, std::abs(distance() - last));
    last = distance();
  });
  EXPECT_LT(biggestStep, 0.6f) << "popped back out";
  EXPECT_GT(distance(), open * 0.95f);
}

TEST_F(BenchTest, ContentNamesTheCameraModes) {
  GameObject* g = GameObject::Create("Rig");
  auto* cam = g->AddComponent<VehicleCamera>();
  const FieldInfo* f = cam->Type().FindField("cameraMode");
  ASSERT_NE(f, nullptr);
  ReadContext ctx;
  EXPECT_EQ(f->read(cam, "CINEMATIC", ctx), "");
  EXPECT_EQ(cam->cameraMode, VehicleCamera::CameraMode::CINEMATIC);
  EXPECT_NE(f->read(cam, "SIDE", ctx).find("one of: TPS, FPS, WHEEL, FIXED, CINEMATIC, TOP"), std::string::npos);
  EXPECT_EQ(static_cast<int>(VehicleCamera::CameraMode::TOP), 5);
}

// Two fresh engines, the same drive: every step's pose must match bit for bit.
uint64_t DriveAndHash() {
  Assets::SetContentRoot(SKY_CONTENT_DIR);
  auto engine = std::make_unique<Engine>();
  PhysicsWorld world;
  engine->AddService(&world);
  engine->LoadSceneNow("TestBench", LoadSceneMode::Single);
  VehicleController* car = VehicleController::instance.get();
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (int i = 0; i < 600; ++i) {
    car->throttleInput = i < 400 ? 1.0f : 0.0f;
    car->brakeInput = i >= 400 ? 1.0f : 0.0f;
    car->steerInput = (i / 60) % 2 ? 0.6f : -0.4f;
    car->boostInput = i > 100 && i < 200 ? 1.0f : 0.0f;
    engine->Frame(kStep);
    Vec3 p = car->transform()->position();
    Quat q = car->transform()->rotation();
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  engine.reset();
  Assets::ClearCache();
  return h;
}

TEST(VehicleDeterminism, SameInputsSameTrajectoryBitForBit) {
  uint64_t a = DriveAndHash();
  uint64_t b = DriveAndHash();
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace sky
