/*
 * Starts tweens on a transform or a colour, runs the engine clock for a fixed span and compares
 * the result with the value expected at that moment. The fixture hangs the moved object under a
 * parent at x 10, so mixing up world and local space shows as an error of 10. Handles tell whether
 * a tween still runs and can cancel it, while counters in the completion callbacks tell a natural
 * end from a stop. Several tests start a second tween on a busy target, since a property has one
 * running tween at a time.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/log.h"
#include "support/engine_fixture.h"
#include "swatch.h"

namespace sky {
namespace {

using test::Swatch;

constexpr float kEps = 1e-3f;

void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// An object one level down, so that world and local values differ.
class TweenTest : public test::EngineTest {
 protected:
  // The child keeps its local position at zero, so it starts at world x 10, and a world x of 12
  // means a local x of 2.
  void SetUp() override {
    EngineTest::SetUp();
    parent = GameObject::Create("Rig");
    parent->transform()->SetPosition({10, 0, 0});
    obj = GameObject::Create("Cam", parent->transform());
    t = obj->transform();
  }
  GameObject* parent = nullptr;
  GameObject* obj = nullptr;
  Transform* t = nullptr;
};

// One row of the table below. The loop runs two spans of 0.5 s and then expects the tween to be
// over, so a start function with another duration would fail. Each function gets both the
// transform and the swatch and leaves unnamed the one it does not use.
struct KindCase {
  std::string name;
  std::function<TweenHandle(Transform*, Swatch*)> start;  // a 1 s tween
  std::function<void(Transform*, Swatch*)> atHalf;
  std::function<void(Transform*, Swatch*)> atEnd;
};

TEST_F(TweenTest, EachKindIsHalfWayAtMidTimeAndOnTargetAtItsDuration) {
  // Move aims at world (12, 0, 4), which is local (2, 0, 4) under the parent at x 10. LookAt
  // starts facing forward at x 10 and aims at x 20, a quarter turn to the right, so half time is
  // 45 degrees. Alpha also reads another channel of the colour, because a fade must leave red and
  // green alone.
  const KindCase cases[] = {
      {"Move", [](Transform* t, Swatch*) { return Tween::Move(t, {12, 0, 4}, 1); },
       [](Transform* t, Swatch*) { ExpectNear(t->position(), {11, 0, 2}); },
       [](Transform* t, Swatch*) { ExpectNear(t->position(), {12, 0, 4}); ExpectNear(t->localPosition(), {2, 0, 4}); }},
      {"LocalMove", [](Transform* t, Swatch*) { return Tween::LocalMove(t, {0, 4, 0}, 1); },
       [](Transform* t, Swatch*) { ExpectNear(t->localPosition(), {0, 2, 0}); ExpectNear(t->position(), {10, 2, 0}); },
       [](Transform* t, Swatch*) { ExpectNear(t->localPosition(), {0, 4, 0}); }},
      {"Rotate", [](Transform* t, Swatch*) { return Tween::Rotate(t, {0, 90, 0}, 1); },
       [](Transform* t, Swatch*) { EXPECT_NEAR(math::Angle(t->rotation(), math::Euler(0, 45, 0)), 0, 0.05f); },
       [](Transform* t, Swatch*) { EXPECT_NEAR(math::Angle(t->rotation(), math::Euler(0, 90, 0)), 0, 0.05f); }},
      {"LookAt", [](Transform* t, Swatch*) { return Tween::LookAt(t, {20, 0, 0}, 1); },  // 10 m to the right
       [](Transform* t, Swatch*) { EXPECT_NEAR(math::Angle(t->rotation(), math::Euler(0, 45, 0)), 0, 0.05f); },
       [](Transform* t, Swatch*) { ExpectNear(t->forward(), {1, 0, 0}); }},
      {"Alpha", [](Transform*, Swatch* s) { return Tween::Alpha(s, 0.0f, 1); },
       [](Transform*, Swatch* s) { EXPECT_NEAR(s->color.a, 0.5f, kEps); EXPECT_FLOAT_EQ(s->color.g, 0.4f); },
       [](Transform*, Swatch* s) { EXPECT_FLOAT_EQ(s->color.a, 0.0f); EXPECT_FLOAT_EQ(s->color.r, 0.2f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one object, so position and rotation go back to the start, or the half-way
    // values would depend on the row before.
    t->SetLocalPosition({0, 0, 0});
    t->SetRotation(math::Identity());
    auto* swatch = obj->AddComponent<Swatch>();
    int completed = 0;
    TweenHandle h = c.start(t, swatch);
    // Attached before any frame has run, so the callback cannot miss the end.
    h.OnComplete([&] { ++completed; });
    RunFor(0.5f);
    c.atHalf(t, swatch);
    EXPECT_TRUE(h.isActive());
    EXPECT_EQ(completed, 0);
    RunFor(0.5f);
    c.atEnd(t, swatch);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(completed, 1);
    // Takes this row's swatch away and gives the engine a frame before the next row adds a new
    // one, whose alpha is 1 again.
    GameObject::Destroy(swatch);
    Step();
  }
}

TEST_F(TweenTest, EaseShapesTheWayAndDelayPostponesTheStart) {
  // The delay comes on top of the duration: 0.5 s of waiting, then 1 s of movement, so the three
  // checks fall at the start, the middle and the end. Out-quad at the middle is 1 - (1 - 0.5)^2 =
  // 0.75, and 0.75 of 4 is 3.
  TweenHandle h = Tween::LocalMove(t, {4, 0, 0}, 1).SetEase(Ease::OutQuad).SetDelay(0.5f);
  RunFor(0.5f);
  ExpectNear(t->localPosition(), {0, 0, 0});
  RunFor(0.5f);
  ExpectNear(t->localPosition(), {3, 0, 0});  // out-quad: 3/4 of the way at half time
  RunFor(0.5f);
  ExpectNear(t->localPosition(), {4, 0, 0});
  EXPECT_FALSE(h.isActive());
  EXPECT_NEAR(EaseValue(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
}

TEST_F(TweenTest, RotateTakesTheShortWayAcrossZero) {
  // From 350 to 10 the short way is 20 degrees through 0, while blending the plain numbers would
  // pass 180. The pair 170 to 190 checks that a turn which does belong at 180 still goes there,
  // and 300 to 60 is a wider turn of 120 degrees through 0.
  const struct {
    float from, to, mid;
  } cases[] = {{350, 10, 0}, {10, 350, 0}, {170, 190, 180}, {300, 60, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    t->SetEulerAngles({0, c.from, 0});
    Tween::Rotate(t, {0, c.to, 0}, 1);
    RunFor(0.5f);
    EXPECT_NEAR(math::Angle(t->rotation(), math::Euler(0, c.mid, 0)), 0, 0.05f);
    RunFor(0.5f);
    // Compared as an angle difference, so that 350 and -10 count as the same heading.
    EXPECT_NEAR(math::DeltaAngle(t->eulerAngles().y, c.to), 0, 0.05f);
  }
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotRealTimeOnes) {
  GameObject* ui = GameObject::Create("PausePanel");
  auto* image = ui->AddComponent<Swatch>();
  Tween::LocalMove(t, {2, 0, 0}, 1);
  // Real time ignores the scale, so this fade is half done after the first 0.5 s and over within
  // the next real second, whatever the scale is then.
  Tween::Alpha(image, 0.0f, 1).SetRealTime();
  Time::SetTimeScale(0);
  RunFor(0.5f);
  ExpectNear(t->localPosition(), {0, 0, 0});
  EXPECT_NEAR(image->color.a, 0.5f, kEps);
  Time::SetTimeScale(0.5f);  // half speed: one more real second makes half a second of tween
  RunFor(1.0f);
  ExpectNear(t->localPosition(), {1, 0, 0});
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
}

TEST_F(TweenTest, CancelStopsWhereItIsAndCancelWithCompleteJumpsToTheEnd) {
  int completed = 0;
  TweenHandle h = Tween::LocalMove(t, {2, 0, 0}, 1).OnComplete([&] { ++completed; });
  RunFor(0.5f);
  // The cancel comes at x 1, half way to 2. The second that follows must neither move the object
  // nor call the callback.
  h.Cancel();
  RunFor(1.0f);
  ExpectNear(t->localPosition(), {1, 0, 0});
  EXPECT_FALSE(h.isActive());
  EXPECT_EQ(completed, 0);
  h.Cancel(true);  // a finished handle is safe and does nothing
  EXPECT_EQ(completed, 0);

  TweenHandle g = Tween::LocalMove(t, {5, 0, 0}, 1).OnComplete([&] { ++completed; });
  // Cancelled before any frame has run, so the jump from x 1 to x 5 and the single callback both
  // happen inside this call.
  g.Cancel(true);
  ExpectNear(t->localPosition(), {5, 0, 0});
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ANewTweenOnTheSameTargetAndPropertyReplacesTheOld) {
  auto* swatch = obj->AddComponent<Swatch>();
  int firstDone = 0, secondDone = 0;
  // World x 14 is local x 4 under the parent, which puts the object at local x 2 at half time.
  TweenHandle first = Tween::Move(t, {14, 0, 0}, 1).OnComplete([&] { ++firstDone; });
  TweenHandle fade = Tween::Alpha(swatch, 0.0f, 1);
  TweenHandle turn = Tween::Rotate(t, {0, 90, 0}, 1);
  RunFor(0.5f);                                    // local x at 2
  // Move and LocalMove both write the position, so they replace each other although one takes a
  // world goal and the other a local one. This one goes from 2 to 0 in 0.5 s and is at 1 after
  // 0.25 s. The replaced tween ends without calling its callback, so firstDone stays 0.
  Tween::LocalMove(t, {0, 0, 0}, 0.5f).OnComplete([&] { ++secondDone; });
  EXPECT_FALSE(first.isActive());                  // position: replaced
  EXPECT_TRUE(fade.isActive());                    // other properties and targets run on
  EXPECT_TRUE(turn.isActive());
  RunFor(0.25f);
  ExpectNear(t->localPosition(), {1, 0, 0});       // the new tween starts from where the old one left it
  RunFor(0.5f);
  ExpectNear(t->localPosition(), {0, 0, 0});
  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(secondDone, 1);
  EXPECT_FLOAT_EQ(swatch->color.a, 0.0f);

  Tween::LookAt(t, {10, 0, -5}, 1);                // rotation: look-at replaces a running rotate
  // Started right after the look-at with no frame between, so the final heading must come from
  // this goal alone.
  Tween::Rotate(t, {0, 45, 0}, 1);
  RunFor(1.0f);
  EXPECT_NEAR(math::Angle(t->rotation(), math::Euler(0, 45, 0)), 0, 0.05f);
}

TEST_F(TweenTest, RestartingEveryFrameChasesTheNewestGoal) {
  // The intro camera's pattern: a fresh tween toward a moving goal each frame.
  for (int i = 0; i < 120; ++i) {
    // No tween here lives long enough to finish, yet the object must keep moving. At 60 even
    // frames a second, one frame covers 1/30 of a half-second tween, so the gap settles where 1/30
    // of it equals the goal's step of 0.01, which is 0.3. The last goal is 119 * 0.01 = 1.19, the
    // upper bound checked below.
    Tween::LocalMove(t, {static_cast<float>(i) * 0.01f, 0, 0}, 0.5f);
    Step();
  }
  EXPECT_GT(t->localPosition().x, 0.7f);  // about 0.3 behind a goal moving 0.6 m/s
  EXPECT_LE(t->localPosition().x, 1.19f + kEps);
  Tween::LocalMove(t, {3, 0, 0}, 0);  // zero length: there at once
  Step();
  ExpectNear(t->localPosition(), {3, 0, 0});
}

TEST_F(TweenTest, ATweenOnADestroyedObjectStopsQuietly) {
  // Covers the whole life of both tweens, because a single logged line would break the promise of
  // stopping quietly.
  log::Capture cap;
  auto* swatch = obj->AddComponent<Swatch>();
  int completed = 0;
  TweenHandle move = Tween::LocalMove(t, {2, 0, 0}, 1).OnComplete([&] { ++completed; });
  TweenHandle fade = Tween::Alpha(swatch, 0.0f, 1).OnComplete([&] { ++completed; });
  RunFor(0.5f);
  // Destroys the parent rather than the object itself, so the tweens lose their targets through
  // the hierarchy. They end without completing, and neither callback runs.
  GameObject::Destroy(parent);
  RunFor(1.0f);
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(fade.isActive());
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(cap.lines().empty());
  move.SetEase(Ease::OutBack).Cancel(true);  // stale handles stay harmless
}

TEST_F(TweenTest, CompletionCanChainTheNextTweenOnTheSameTarget) {
  std::vector<std::string> order;
  Tween::LocalMove(t, {1, 0, 0}, 0.5f).OnComplete([&] {
    order.push_back("out");
    // Starts on the same target and property from inside the callback of the tween that is just
    // ending, so finishing the old tween must not remove the new one. It leaves from x 1 and is at
    // 0.5 after 0.25 s.
    Tween::LocalMove(t, {0, 0, 0}, 0.5f).OnComplete([&] { order.push_back("back"); });
  });
  RunFor(0.5f);
  ExpectNear(t->localPosition(), {1, 0, 0});
  RunFor(0.25f);
  ExpectNear(t->localPosition(), {0.5f, 0, 0});
  RunFor(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"out", "back"}));
  EXPECT_FALSE(Tween::IsTweening(t));
}

TEST_F(TweenTest, AlphaNeedsAColourFieldAndSaysSoOtherwise) {
  log::Capture cap;
  // Listener registers methods but no fields, so there is no colour to fade. The call still
  // returns a handle, which is inactive from the start.
  auto* listener = obj->AddComponent<test::Listener>();
  TweenHandle h = Tween::Alpha(listener, 0.0f, 1);
  EXPECT_FALSE(h.isActive());
  EXPECT_TRUE(cap.Contains("Listener on 'Cam' has no colour field \"color\""));
  Step();
}

}  // namespace
}  // namespace sky
