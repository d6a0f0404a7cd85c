// One simulated second of the vehicle test bench (50 physics steps with the
// car driving flat out), through the engine's frame loop, beside the same
// Bullet world stepped by hand: the same collision shapes the engine builds
// for the bench's pieces (boxes and hulls for the convex ones, triangles for
// the curved ones, made by the same functions), the same exact wheel rays on
// those solids, a raycast vehicle with the same wheels, no engine around it.
// The ratio is the engine's cost of components, events, transform sync and
// the controller's own work: the physics step and the wheel posing. The chase
// camera and the keyboard driver belong to the frame, not to the step (they
// run once a frame whatever the number of steps, and a raw Bullet world has
// nothing like them), so the ratio runs with them switched off;
// EngineTestBench/N/1 keeps them on and shows the whole frame's cost.
//
// Three runs each: on the flat road (no contacts but the wheels' rays), up
// the ramp and into the loop, where the body meets the track's triangles as
// it does all through a real level.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/math/track_kit.h"
#include "platform/physics/bullet_internal.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/solid_shape.h"
#include "platform/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace {

constexpr float kStep = 0.02f;
// 50 steps of 0.02 s make the one simulated second that each iteration measures, in both
// benchmarks.
constexpr int kStepsPerSecond = 50;

using namespace sky;

// Where a run starts and how fast it is going along +z (the bench's lanes).
struct Run {
  const char* name;
  Vec3 start;
  float speed;  // m/s
  float steer;  // the engine's steering input; the raw car's angle is a quarter of it
};
constexpr Run kRuns[] = {
    {"flat", {0, 0, -350}, 0, 0.2f},
    {"ramp", {0, 0, 63}, 14, 0},   // up the ramp at z = 70
    {"loop", {40, 0, 80}, 17, 0},  // into the loop at z = 90
};

void EngineTestBench(benchmark::State& state) {
  const Run& run = kRuns[state.range(0)];
  const bool wholeFrame = state.range(1) != 0;
  state.SetLabel(std::string(run.name) + (wholeFrame ? " +camera +driver" : ""));
  Assets::SetContentRoot(SKY_CONTENT_DIR);
  auto engine = std::make_unique<Engine>();
  PhysicsWorld world;
  engine->AddService(&world);
  engine->LoadSceneNow("TestBench", LoadSceneMode::Single);
  if (!wholeFrame)
    for (const char* name : {"VehicleCamera", "Driver"})
      if (GameObject* o = GameObject::Find(name)) o->SetActive(false);
  VehicleController* car = VehicleController::instance.get();
  Rigidbody* rb = car->rigidbody();
  for (auto _ : state) {
    state.PauseTiming();
    rb->SetPosition(run.start);
    rb->SetRotation(math::Identity());
    rb->SetVelocity(Vec3(0, 0, run.speed));
    rb->SetAngularVelocity(Vec3(0));
    state.ResumeTiming();
    for (int i = 0; i < kStepsPerSecond; ++i) {
      car->throttleInput = 1;
      car->steerInput = run.steer;
      engine->Frame(kStep);
    }
  }
  benchmark::DoNotOptimize(rb->position());
  state.counters["manifolds"] = world.impl().dispatcher->getNumManifolds();
  state.counters["y"] = rb->worldCenterOfMass().y;
  state.counters["z"] = rb->position().z;
  engine.reset();
  Assets::ClearCache();
}
BENCHMARK(EngineTestBench)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// What any raycast vehicle needs: rays that skip the car itself and triggers.
// Static solids answer by the same exact test the engine's rays use.
struct SkipSelfRaycaster : btVehicleRaycaster {
  btDynamicsWorld* world;
  const btCollisionObject* self = nullptr;
  explicit SkipSelfRaycaster(btDynamicsWorld* w) : world(w) {}
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const btCollisionObject* self = nullptr;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (o == self || !o->hasContactResponse()) return false;
      if (!ClosestRayResultCallback::needsCollision(p)) return false;
      if (!IsSolid(o)) return true;
      btScalar fraction = m_closestHitFraction;
      btVector3 normal;
      if (RayToSolid(o, m_rayFromWorld, m_rayToWorld, fraction, normal)) {
        btCollisionWorld::LocalRayResult r(o, nullptr, normal, fraction);
        const_cast<Callback*>(this)->addSingleResult(r, true);
      }
      return false;
    }
  };
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Callback cb(from, to);
    cb.self = self;
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};

// The bench's pieces as the engine builds them, placed by hand.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<BuiltShape> built;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::unique_ptr<btCompoundShape> chassisShape;
  std::unique_ptr<btRigidBody> chassis;
  std::unique_ptr<SkipSelfRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRaycastVehicle::btVehicleTuning tuning;

  // A kit piece as the engine's TrackPiece builds it: a solid where the
  // mesh splits into one, its triangles where it does not.
  void AddPiece(const MeshData& m, Vec3 at) {
    BuiltShape b;
    if (!BuildSolidShape(m, Vec3(1), b)) {
      b = BuiltShape{};
      BuildMeshShape(m, false, Vec3(1), b);
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(b.shape.get());
    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(at)));
    world.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    obj->forceActivationState(ISLAND_SLEEPING);
    built.push_back(std::move(b));
    objects.push_back(std::move(obj));
  }

  RawWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // The engine's world settings, so that the ratio shows only the engine's own cost.
    world.setForceUpdateAllAabbs(false);
    AddPiece(track_kit::Straight(1400, 200, 1), {0, 0, -400});
    AddPiece(track_kit::Ramp(14, 7, 3), {0, 0, 70});
    AddPiece(track_kit::Kicker(7, 7, 28, 16), {-40, 0, 70});
    AddPiece(track_kit::Loop(13, 6, 8, 0.4f, 96), {40, 0, 90});
    AddPiece(track_kit::Wall(30, 3, 1), {0, 0, 400});
    AddPiece(track_kit::Pillar(1, 6, 24), {-15, 0, 120});
    AddPiece(track_kit::Platform(20, 10, 1.5f), {-80, 0, 40});
    AddPiece(track_kit::QuarterPipe(6, 10, 90, 1, 24), {80, 0, 60});
    // The trigger volume: overlaps only.
    auto zone = std::make_unique<btBoxShape>(btVector3(5, 2, 1));
    auto zoneObj = std::make_unique<btCollisionObject>();
    zoneObj->setCollisionShape(zone.get());
    zoneObj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    zoneObj->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 30)));
    world.addCollisionObject(zoneObj.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    zoneObj->forceActivationState(ISLAND_SLEEPING);
    shapes.push_back(std::move(zone));
    objects.push_back(std::move(zoneObj));

    // The test car: centre of mass 0.5 m up, body box above it, four wheels.
    auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.45f, 2.1f));
    box->setMargin(0.04f);
    chassisShape = std::make_unique<btCompoundShape>(false, 1);
    chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, -0.05f)), box.get());
    shapes.push_back(std::move(box));
    btVector3 inertia;
    chassisShape->calculateLocalInertia(1200, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1200, nullptr, chassisShape.get(), inertia);
    chassis = std::make_unique<btRigidBody>(info);
    chassis->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(chassis.get());
    raycaster = std::make_unique<SkipSelfRaycaster>(&world);
    raycaster->self = chassis.get();
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    for (Vec3 p : {Vec3(-0.82f, 0.22f, 1.3f), Vec3(0.82f, 0.22f, 1.3f), Vec3(-0.82f, 0.22f, -1.4f),
                   Vec3(0.82f, 0.22f, -1.4f)}) {
      btRaycastVehicle::btVehicleTuning t;
      t.m_suspensionStiffness = 70;
      t.m_suspensionCompression = 4;
      t.m_suspensionDamping = 5.5f;
      t.m_frictionSlip = 2.4f;
      t.m_maxSuspensionTravelCm = 40;
      t.m_maxSuspensionForce = 90000;
      btWheelInfo& w = vehicle->addWheel(ToBt(p), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.4f, 0.36f, t, p.z > 0);
      w.m_rollInfluence = 0.12f;
    }
    world.addAction(vehicle.get());
  }
  ~RawWorld() {
    world.removeAction(vehicle.get());
    world.removeRigidBody(chassis.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

void RawBulletTestBench(benchmark::State& state) {
  const Run& run = kRuns[state.range(0)];
  state.SetLabel(run.name);
  RawWorld raw;
  for (auto _ : state) {
    state.PauseTiming();
    btTransform start(btQuaternion::getIdentity(), ToBt(run.start + Vec3(0, 0.5f, 0)));
    raw.chassis->setWorldTransform(start);
    raw.chassis->setInterpolationWorldTransform(start);
    raw.chassis->setLinearVelocity(btVector3(0, 0, run.speed));
    raw.chassis->setAngularVelocity(btVector3(0, 0, 0));
    state.ResumeTiming();
    for (int i = 0; i < kStepsPerSecond; ++i) {
      for (int w = 0; w < 4; ++w) {
        raw.vehicle->applyEngineForce(2500, w);
        raw.vehicle->setSteeringValue(w < 2 ? run.steer * 0.25f : 0.0f, w);
      }
      raw.world.stepSimulation(kStep, 0, kStep);
      // The drawn car's wheels are posed every frame, as the engine does.
      for (int w = 0; w < 4; ++w) raw.vehicle->updateWheelTransform(w, false);
    }
  }
  benchmark::DoNotOptimize(raw.chassis->getWorldTransform().getOrigin());
  state.counters["manifolds"] = raw.dispatcher.getNumManifolds();
  state.counters["y"] = raw.chassis->getWorldTransform().getOrigin().y();
  state.counters["z"] = raw.chassis->getWorldTransform().getOrigin().z();
}
BENCHMARK(RawBulletTestBench)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
