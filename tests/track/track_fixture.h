// The stunt track of tests/track/data on a real engine with a real physics
// world: flat ground, one ramp, the stunt car with its trigger handler, the
// game's chase camera and the gameplay services the handler calls. Trigger
// volumes are real box triggers that each test places where it needs them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/prefs_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/global_script.h"
#include "support/engine_fixture.h"
#include "track/stunt_vehicle_camera.h"
#include "track/stunt_vehicle_controller.h"
#include "track/vehicle_trigger_handler.h"

// Counts the trigger volumes the car enters, so that a test knows the frame
// on which the handler has seen one.
class TriggerProbe : public sky::Component {
  SKY_COMPONENT(TriggerProbe, sky::Component)
 public:
  int enters = 0;
  void OnTriggerEnter(sky::Collider*) override { ++enters; }
};

class TrackTest : public sky::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step per frame at time scale 1

  TrackTest() : EngineTest("track/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    sky::PrefsStore::Close();
    sky::PrefsStore::DeleteAll();
    sky::Random::InitState(11);
    sky::Time::SetTimeScale(1);
    sky::Time::SetFixedDeltaTime(kStep);
    GlobalScript::CheckPointTrigger = false;
    GlobalScript::LastCheckPointPos.reset();
    world = std::make_unique<sky::PhysicsWorld>();
    engine->AddService(world.get());
    std::string err;
    ASSERT_TRUE(engine->LoadSceneNow("StuntTrack", sky::LoadSceneMode::Single, &err)) << err;
    ASSERT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
    car = StuntVehicleController::instance.get();
    ASSERT_NE(car, nullptr);
    handler = VehicleTriggerHandler::instance.get();
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->gameObject(), car->gameObject());
    cam = dynamic_cast<StuntVehicleCamera*>(sky::VehicleCamera::instance.get());
    ASSERT_NE(cam, nullptr);
    rb = car->rigidbody();
    ASSERT_NE(rb, nullptr);
    probe = car->gameObject()->AddComponent<TriggerProbe>();
    Frames(50);  // onto its springs
    ASSERT_TRUE(car->AllWheelsGrounded());
  }
  void TearDown() override {
    engine.reset();
    world.reset();
    sky::VehicleController::SetInputSource(nullptr);
    sky::Time::SetTimeScale(1);
    sky::PrefsStore::DeleteAll();
    EngineTest::TearDown();
  }

  // The tests read the poses of the last physics step, not the drawn ones: a
  // car the physics turns (rather than game code writing its pose) is drawn
  // a fraction of a step behind.
  void Frames(int n, float dt = kStep) {
    Step(n, dt);
    world->BeginFrame();
  }
  // Runs frames of 1/60 s real time until `seconds` of scaled time have passed.
  void RunScaled(double seconds) {
    double until = sky::Time::time() + seconds;
    while (sky::Time::time() < until - 1e-6) Step(1, 1.0f / 60.0f);
  }

  // A box trigger of `size` metres with `tag`, fully set up before it joins the world.
  sky::GameObject* Volume(const std::string& tag, sky::Vec3 pos, sky::Quat rot = sky::math::Identity(),
                          sky::Vec3 size = sky::Vec3(12.0f)) {
    sky::GameObject* g = sky::GameObject::Create("Volume_" + tag);
    g->SetActive(false);
    g->tag = tag;
    g->transform()->SetPositionAndRotation(pos, rot);
    auto* box = g->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    g->SetActive(true);
    return g;
  }
  // Puts a volume around the car and runs frames until the car has entered it.
  sky::GameObject* Enter(const std::string& tag, sky::Quat rot = sky::math::Identity(), float dt = kStep) {
    int before = probe->enters;
    sky::GameObject* v = Volume(tag, car->transform()->position(), rot);
    for (int i = 0; i < 40 && probe->enters == before; ++i) Step(1, dt);
    EXPECT_EQ(probe->enters, before + 1) << "the car never entered " << tag;
    return v;
  }
  // The car at rest `height` metres up, turned by Euler angles `euler`.
  void Lift(float height, sky::Vec3 euler = sky::Vec3(0)) {
    rb->SetPosition(sky::Vec3(0, height, 0));
    rb->SetRotation(sky::math::Euler(euler));
    rb->SetVelocity(sky::Vec3(0));
    rb->SetAngularVelocity(sky::Vec3(0));
  }
  sky::Vec3 Euler() const { return sky::math::ToEuler(rb->rotation()); }

  std::unique_ptr<sky::PhysicsWorld> world;
  StuntVehicleController* car = nullptr;
  VehicleTriggerHandler* handler = nullptr;
  StuntVehicleCamera* cam = nullptr;
  sky::Rigidbody* rb = nullptr;
  TriggerProbe* probe = nullptr;
};
