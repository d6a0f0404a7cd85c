#include <gtest/gtest.h>

#include "platform/core/settings.h"
#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

// Particles run headless: no renderer exists in these tests.
class ParticleTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    QualitySettings::SetQualityLevel(2);
  }
  ParticleSystem* Make(bool playOnAwake = false) {
    GameObject* g = GameObject::Create("fx");
    g->SetActive(false);  // set fields before it wakes
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->seed = 7;
    g->SetActive(true);
    return ps;
  }
};

TEST_F(ParticleTest, RateAndBurstsEmitOnScaledTimeAndParticlesDieAtTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->emissionRate = 20;
  ps->bursts = {{0.5f, 7}};
  ps->startLifetime = 1.0f;
  ps->duration = 2;
  ps->Play();
  RunFor(0.25f);
  EXPECT_NEAR(ps->particleCount(), 5, 1);
  RunFor(0.5f);  // past the burst at 0.5 s
  EXPECT_NEAR(ps->particleCount(), 15 + 7, 1);
  Time::SetTimeScale(0);  // paused: nothing moves, nothing is born or dies
  int frozen = ps->particleCount();
  Vec3 p = ps->particles().front().position;
  RunFor(1.0f);
  EXPECT_EQ(ps->particleCount(), frozen);
  EXPECT_EQ(ps->particles().front().position, p);
  Time::SetTimeScale(1);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  RunFor(1.1f);  // every particle outlives no more than its lifetime
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(ParticleSystem::liveParticleCount(), 0);
}

TEST_F(ParticleTest, LoopingBurstsRepeatEachCycleAndOneShotsEnd) {
  struct Case {
    bool looping;
    int expectedAfterTwoCycles;
  } cases[] = {{true, 20}, {false, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.looping ? "looping" : "one shot");
    ParticleSystem* ps = Make();
    ps->emissionRate = 0;
    ps->bursts = {{0.0f, 10}};
    ps->duration = 1;
    ps->looping = c.looping;
    ps->startLifetime = 5;
    ps->Play();
    RunFor(1.5f);
    EXPECT_EQ(ps->particleCount(), c.expectedAfterTwoCycles);
    EXPECT_EQ(ps->isEmitting(), c.looping);
    EXPECT_TRUE(ps->isPlaying());  // a finished one-shot still shows its particles
    GameObject::Destroy(ps->gameObject());
    Step();
  }
  EXPECT_EQ(ParticleSystem::liveParticleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAPlayingSystemKeepsItGoingStopThenPlayRestarts) {
  ParticleSystem* ps = Make();
  ps->emissionRate = 0;
  ps->bursts = {{0.0f, 3}};
  ps->duration = 10;
  ps->Play();
  Step();
  EXPECT_EQ(ps->particleCount(), 3);
  RunFor(0.5f);
  ps->Play();  // already playing: no restart, no second burst
  Step();
  EXPECT_EQ(ps->particleCount(), 3);
  EXPECT_GT(ps->time(), 0.5f);
  ps->Stop();
  ps->Play();  // stop and play again: the cycle restarts and bursts again
  Step();
  EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(ParticleTest, QualityLevelBudgetCapsLiveParticlesAcrossSystems) {
  for (int level = 0; level < 3; ++level) {
    QualitySettings::SetQualityLevel(level);
    int budget = QualitySettings::CurrentLevel().particleBudget;
    SCOPED_TRACE(budget);
    ParticleSystem* a = Make();
    ParticleSystem* b = Make();
    a->maxParticles = b->maxParticles = 100000;
    a->startLifetime = b->startLifetime = 100;
    a->Emit(budget - 10);
    b->Emit(50);
    EXPECT_EQ(a->particleCount(), budget - 10);
    EXPECT_EQ(b->particleCount(), 10);
    EXPECT_EQ(ParticleSystem::liveParticleCount(), budget);
    a->Clear();
    b->Clear();
  }
}

TEST_F(ParticleTest, ParticlesStartAtTheOffsetAndFallUnderGravity) {
  ParticleSystem* ps = Make();
  ps->transform()->SetPosition(Vec3(10, 0, 0));
  ps->transform()->SetRotation(math::Euler(-90, 0, 0));  // forward turned to point up
  ps->positionOffset = Vec3(0, 0, 2);                      // 2 m along that forward: up
  ps->spreadAngle = 0;
  ps->startSpeed = 10;
  ps->gravityModifier = 1;
  ps->startLifetime = 10;
  ps->Emit(1);
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_NEAR(glm::length(ps->particles()[0].position - Vec3(10, 2, 0)), 0, 1e-4f);
  EXPECT_NEAR(ps->particles()[0].velocity.y, 10, 1e-3f);
  ps->Simulate(1.0f);
  EXPECT_NEAR(ps->particles()[0].velocity.y, 10 - 9.81f, 1e-3f);
  // Particles live in the world: moving the emitter leaves them behind.
  ps->transform()->SetPosition(Vec3(-50, 0, 0));
  ps->Simulate(0.01f);
  EXPECT_NEAR(ps->particles()[0].position.x, 10, 1e-3f);
}

}  // namespace
}  // namespace sky
