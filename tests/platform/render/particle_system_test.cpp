#include <gtest/gtest.h>

#include "platform/core/assets.h"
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
  ParticleSystem* Make(bool playOnAwake = false, uint32_t seed = 7) {
    GameObject* g = GameObject::Create("fx");
    g->SetActive(false);  // set fields before it wakes
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->seed = seed;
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

// Confetti: each piece takes one colour of the palette at birth, from the
// system's own seeded stream, keeps it while its alpha fades like the start
// and end colours fade; with no palette nothing changes.
TEST_F(ParticleTest, PalettePiecesKeepAColourOfTheListReplayedPerSeedAndNoPaletteKeepsStartColor) {
  const std::vector<Color> palette = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
  auto picks = [&](uint32_t seed) {
    ParticleSystem* ps = Make(false, seed);
    ps->palette = palette;
    ps->startColor = Color(1, 1, 1, 0.8f);
    ps->endColor = Color(0.2f, 0.2f, 0.2f, 0.0f);
    ps->startLifetime = 2;
    ps->Emit(60);
    std::vector<Color> out;
    for (const Particle& p : ps->particles()) out.push_back(p.color);
    ps->Simulate(1.0f);  // half way through life: the same colour, half the alpha
    for (size_t i = 0; i < out.size(); ++i) {
      const Color& now = ps->particles()[i].color;
      EXPECT_TRUE(now.r == out[i].r && now.g == out[i].g && now.b == out[i].b);
      EXPECT_NEAR(ps->particles()[i].color.a, 0.4f, 1e-5f);
    }
    GameObject::Destroy(ps->gameObject());
    Step();
    return out;
  };
  std::vector<Color> a = picks(11), again = picks(11), other = picks(12);
  int used[3] = {0, 0, 0};
  for (const Color& c : a) {
    EXPECT_FLOAT_EQ(c.a, 0.8f);  // the start alpha
    auto it = std::find_if(palette.begin(), palette.end(),
                           [&](const Color& p) { return p.r == c.r && p.g == c.g && p.b == c.b; });
    ASSERT_NE(it, palette.end()) << c.r << " " << c.g << " " << c.b << " is not in the palette";
    ++used[it - palette.begin()];
  }
  for (int n : used) EXPECT_GT(n, 5);  // every colour turns up, none dominates
  auto same = [](const std::vector<Color>& x, const std::vector<Color>& y) {
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i].r != y[i].r || x[i].g != y[i].g || x[i].b != y[i].b) return false;
    return x.size() == y.size();
  };
  EXPECT_TRUE(same(a, again));
  EXPECT_FALSE(same(a, other));

  // No palette: start to end colour as ever, and no turn, flutter or tumble.
  ParticleSystem* plain = Make();
  plain->startColor = Color(1, 0.5f, 0.25f, 1);
  plain->endColor = Color(0, 0.5f, 0.25f, 0);
  plain->startLifetime = 2;
  plain->Emit(5);
  plain->Simulate(1.0f);
  for (const Particle& p : plain->particles()) {
    EXPECT_NEAR(p.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.flutter, 1);
  }
}

// Pieces tumble: each starts at its own angle within the variation, turns at
// its own speed within the variation, and the angle moves by speed × dt.
// Flutter swings the apparent width but never to nothing.
TEST_F(ParticleTest, SpinTurnsEachPieceBySpeedTimesTimeAndFlutterStaysWithinTheWidth) {
  struct Case {
    float start, startVar, speed, speedVar;
  } cases[] = {{0, 0, 90, 0}, {30, 0, -120, 0}, {0, 180, 0, 240}, {45, 10, 200, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "±" << c.startVar << " at " << c.speed << "±" << c.speedVar);
    ParticleSystem* ps = Make();
    ps->startRotation = c.start;
    ps->rotationVariation = c.startVar;
    ps->angularSpeed = c.speed;
    ps->angularSpeedVariation = c.speedVar;
    ps->flutterRate = 1.5f;
    ps->startLifetime = 10;
    ps->Emit(40);
    std::vector<float> before;
    float lo = 1e9f, hi = -1e9f;
    for (const Particle& p : ps->particles()) {
      EXPECT_GE(p.angle, c.start - c.startVar - 1e-4f);
      EXPECT_LE(p.angle, c.start + c.startVar + 1e-4f);
      EXPECT_GE(p.angularVelocity, c.speed - c.speedVar - 1e-4f);
      EXPECT_LE(p.angularVelocity, c.speed + c.speedVar + 1e-4f);
      lo = std::min(lo, p.angularVelocity);
      hi = std::max(hi, p.angularVelocity);
      before.push_back(p.angle);
    }
    if (c.speedVar > 0) {
      EXPECT_GT(hi - lo, c.speedVar);  // they do not all turn alike
    }
    const float dt = 0.05f;
    ps->Simulate(dt);
    float widthLo = 1, widthHi = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      const Particle& p = ps->particles()[i];
      EXPECT_NEAR(p.angle, before[i] + p.angularVelocity * dt, 1e-3f);
      EXPECT_GT(p.flutter, 0.1f);
      EXPECT_LE(p.flutter, 1.0f);
      widthLo = std::min(widthLo, p.flutter);
      widthHi = std::max(widthHi, p.flutter);
    }
    EXPECT_GT(widthHi - widthLo, 0.3f);  // pieces are at different points of turning over
    GameObject::Destroy(ps->gameObject());
    Step();
  }
}

// The finish's celebration is confetti in content: paper pieces, alpha
// blended, in many colours, that tumble and turn over.
TEST_F(ParticleTest, FinishTemplateReadsTheConfettiFields) {
  auto t = Resources::Load("Others/Finish1");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
  GameObject* finish = Instantiate(*t, Vec3(0), Quat(1, 0, 0, 0));
  Transform* celebration = finish->transform()->Find("Celebration");
  ASSERT_NE(celebration, nullptr);
  auto* ps = celebration->gameObject()->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_GE(ps->palette.size(), 4u);
  EXPECT_GT(ps->rotationVariation, 0);
  EXPECT_GT(ps->angularSpeedVariation, 0);
  EXPECT_GT(ps->aspect, 1.2f);
  EXPECT_GT(ps->flutterRate, 0);
  EXPECT_GT(ps->drag, 0);
  ASSERT_NE(ps->material, nullptr);
  EXPECT_EQ(ps->material->renderQueue, RenderQueue::Transparent);
  EXPECT_NE(ps->material->mainTexture(), nullptr);
}

}  // namespace
}  // namespace sky
