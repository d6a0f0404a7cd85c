/*
 * Checks what happens over time: delayed and repeating calls, coroutines and their kinds of wait,
 * the application pause, and fixed steps under different frame rates and time scales. Components
 * leave marks or counts as their timers fire, and the tests push the clock with Step, RunFor or
 * engine->Frame and then compare. Scaled waits follow Time::timeScale and real waits do not, but
 * an application pause stops both. Waits shorter and longer than the due time bracket each moment,
 * since timers fire on frame or step boundaries.
 */
#include <gtest/gtest.h>

#include "platform/core/codecs.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace sky::test {
namespace {

// Each routine adds a mark after its wait is over, so the order of marks is the order of
// resumption. A routine runs up to its first wait as soon as it is started.
class Waiter : public Component {
  SKY_COMPONENT(Waiter, Component)
 public:
  std::vector<std::string> marks;
  bool flag = false;
  std::shared_ptr<AsyncOperation> op;

  Routine Frames() {
    marks.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await wait::NextFrame();
    marks.push_back("next@" + std::to_string(Time::frameCount()));
    // A wait of zero seconds still gives up the frame, so this mark lands one frame after the
    // previous one.
    co_await wait::Seconds(0);
    marks.push_back("zero@" + std::to_string(Time::frameCount()));
  }
  Routine Scaled(float s) {
    co_await wait::Seconds(s);
    marks.push_back("scaled");
  }
  Routine Real(float s) {
    co_await wait::RealSeconds(s);
    marks.push_back("real");
  }
  Routine Condition() {
    co_await wait::Until([this] { return flag; });
    marks.push_back("until");
  }
  Routine Operation() {
    // Waits on the member as it is when the routine starts, so op must be set before
    // StartCoroutine.
    co_await op;
    marks.push_back("op");
  }
  Routine Child() {
    co_await wait::Seconds(0.1f);
    marks.push_back("child");
  }
  Routine Parent() {
    co_await Child();
    marks.push_back("parent");
  }
  // Never finishes by itself; it ends by being stopped, or when its object is deactivated or
  // destroyed.
  Routine Forever() {
    while (true) {
      marks.push_back("tick");
      co_await wait::NextFrame();
    }
  }
};
SKY_REGISTER(Waiter) {}

class SchedulerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The journal is cleared before the probe is added, so each test starts with its Awake and
    // OnEnable already in it.
    Journal().clear();
    obj = GameObject::Create("obj");
    probe = obj->AddComponent<Probe>();
    waiter = obj->AddComponent<Waiter>();
  }
  GameObject* obj = nullptr;
  Probe* probe = nullptr;
  Waiter* waiter = nullptr;
};

TEST_F(SchedulerTest, DelayedCallRunsOnScaledTimeAndTwiceWhenScheduledTwice) {
  probe->Invoke(&Probe::Tick, 0.5f);
  probe->Invoke(&Probe::Tick, 0.5f);
  EXPECT_TRUE(probe->IsInvoking("Tick"));
  // 0.45 s stops just before the 0.5 s delay and another 0.1 s passes it. Both calls fire, as a
  // second one does not replace the first.
  RunFor(0.45f);
  EXPECT_EQ(probe->ticks, 0);
  RunFor(0.1f);
  EXPECT_EQ(probe->ticks, 2);
  EXPECT_FALSE(probe->IsInvoking("Tick"));
}

TEST_F(SchedulerTest, TimeScaleZeroHoldsDelayedCallsAndFixedSteps) {
  auto* c = obj->AddComponent<Counter>();
  probe->Invoke("Tick", 0.1f);
  Time::SetTimeScale(0);
  RunFor(1.0f);
  EXPECT_EQ(probe->ticks, 0);
  EXPECT_GT(c->updates, 0);  // frames still run
  // Exactly zero, because no time had passed before the scale was set to 0.
  EXPECT_EQ(Time::fixedTime(), 0.0);
  Time::SetTimeScale(1);
  RunFor(0.2f);
  EXPECT_EQ(probe->ticks, 1);
}

// What takes the screen over the game (a full-screen ad) pauses the whole
// application: services still run each frame, game code and game time do not.
TEST_F(SchedulerTest, AppPauseHoldsGameCodeAndBothClocksButNotTheServices) {
  // Stands for a service that keeps running over a paused game. It sums appDeltaTime, the clock
  // that goes on during the pause.
  struct Watcher : EngineService {
    int begins = 0, guis = 0;
    std::vector<bool> changes;
    float appSeconds = 0;
    void BeginFrame() override {
      ++begins;
      appSeconds += Engine::Get().clock.appDeltaTime;
    }
    void GUI() override { ++guis; }
    void OnAppPause(bool p) override { changes.push_back(p); }
  } w;
  engine->AddService(&w);
  auto* c = obj->AddComponent<Counter>();
  probe->Invoke("Tick", 0.1f);
  waiter->StartCoroutine(waiter->Real(0.1f));
  Step();
  int updates = c->updates;
  // Snapshots taken after one normal frame. The clocks must stay exactly equal to them during the
  // pause, not merely close.
  double t = Time::time(), rt = Time::unscaledTime(), ft = Time::fixedTime();
  engine->SetAppPaused(true);
  engine->SetAppPaused(true);  // told twice, paused once
  // The frame before the pause was counted too, so the counters start again from zero. One second
  // then gives 60 frames.
  w.begins = w.guis = 0;
  w.appSeconds = 0;
  RunFor(1.0f);
  EXPECT_EQ(c->updates, updates);
  EXPECT_EQ(probe->ticks, 0);
  EXPECT_TRUE(waiter->marks.empty());
  EXPECT_EQ(Time::time(), t);
  EXPECT_EQ(Time::unscaledTime(), rt);
  EXPECT_EQ(Time::fixedTime(), ft);
  EXPECT_EQ(Time::timeScale(), 1.0f);  // the game's own value is left alone
  EXPECT_EQ(w.begins, 60);
  EXPECT_EQ(w.guis, 60);
  EXPECT_NEAR(w.appSeconds, 1.0f, 1e-3f);  // the overlay's own clock runs
  engine->SetAppPaused(false);
  // The call and the real-time wait were both due after 0.1 s and pick up where they stopped, so
  // 0.2 s is enough for each to fire once.
  RunFor(0.2f);
  EXPECT_GT(c->updates, updates);
  EXPECT_EQ(probe->ticks, 1);
  EXPECT_EQ(waiter->marks, std::vector<std::string>{"real"});
  EXPECT_EQ(w.changes, (std::vector<bool>{true, false}));
  // The watcher is a local variable, so the engine must let go of it before the test returns.
  engine->RemoveService(&w);
}

TEST_F(SchedulerTest, CancelByNameStopsOnlyThatName) {
  probe->Invoke(&Probe::Tick, 0.2f);
  probe->Invoke(&Probe::Tick, 0.3f);
  probe->InvokeRepeating(&Probe::Tick, 0.1f, 0.1f);
  // One cancel by name removes all three entries: both single calls and the repeating one.
  probe->CancelInvoke("Tick");
  RunFor(0.5f);
  EXPECT_EQ(probe->ticks, 0);
  probe->Invoke("NoSuchMethod", 0.1f);  // a clear error, nothing scheduled
  EXPECT_FALSE(probe->IsInvoking("NoSuchMethod"));
}

TEST_F(SchedulerTest, RepeatingCallRepeatsUntilCancelled) {
  probe->InvokeRepeating(&Probe::Tick, 0.1f, 0.25f);
  RunFor(1.0f);  // at 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(probe->ticks, 4);
  // Without a name this cancels whatever the component has scheduled, so the call due at 1.1 s
  // does not come.
  probe->CancelInvoke();
  RunFor(1.0f);
  EXPECT_EQ(probe->ticks, 4);
}

TEST_F(SchedulerTest, DelayedCallsRunWhileDisabledAndGoWithTheirComponent) {
  probe->Invoke(&Probe::Tick, 0.1f);
  obj->SetActive(false);
  RunFor(0.2f);
  EXPECT_EQ(probe->ticks, 1);
  obj->SetActive(true);
  probe->Invoke(&Probe::Tick, 0.1f);
  GameObject::Destroy(probe);
  RunFor(0.3f);  // would crash or tick if it outlived the component
  // Tick writes to the journal as well, so OnDestroy being the last entry shows that the pending
  // call went with the component.
  EXPECT_EQ(Journal().back(), "p.OnDestroy");
}

TEST_F(SchedulerTest, EachKindOfWait) {
  Step();  // frame 0 done
  waiter->StartCoroutine(waiter->Frames());
  EXPECT_EQ(waiter->marks, (std::vector<std::string>{"begin@1"}));  // runs at once
  Step(3);
  EXPECT_EQ(waiter->marks, (std::vector<std::string>{"begin@1", "next@2", "zero@3"}));

  waiter->marks.clear();
  waiter->StartCoroutine(waiter->Scaled(0.5f));
  waiter->StartCoroutine(waiter->Real(0.5f));
  Time::SetTimeScale(0.5f);
  // At half speed 0.6 s is only 0.3 s of game time, so just the real wait is over. After 0.5 s
  // more, game time is 0.55 s and the scaled wait of 0.5 s ends too.
  RunFor(0.6f);
  EXPECT_EQ(waiter->marks, (std::vector<std::string>{"real"}));
  RunFor(0.5f);
  EXPECT_EQ(waiter->marks, (std::vector<std::string>{"real", "scaled"}));
  Time::SetTimeScale(1);

  waiter->marks.clear();
  waiter->op = std::make_shared<AsyncOperation>();
  waiter->StartCoroutine(waiter->Condition());
  waiter->StartCoroutine(waiter->Operation());
  Step(3);
  EXPECT_TRUE(waiter->marks.empty());
  waiter->flag = true;
  waiter->op->Complete();
  Step();
  // Only the number is checked: both waits end in the same frame, and their order is left open.
  EXPECT_EQ(waiter->marks.size(), 2u);
}

TEST_F(SchedulerTest, WaitingOnAChildRoutineResumesAfterIt) {
  waiter->StartCoroutine(waiter->Parent());
  RunFor(0.2f);
  // The parent resumes only after its child has finished, so "child" always comes first.
  EXPECT_EQ(waiter->marks, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(SchedulerTest, RoutinesStopWhenTheObjectIsDeactivatedOrDestroyed) {
  RoutineId id = waiter->StartCoroutine(waiter->Forever());
  EXPECT_TRUE(id);
  Step(2);
  // The count is noted while the routine runs; an unchanged count later means that it has stopped.
  size_t n = waiter->marks.size();
  obj->SetActive(false);
  Step(3);
  EXPECT_EQ(waiter->marks.size(), n);
  obj->SetActive(true);
  Step(3);
  EXPECT_EQ(waiter->marks.size(), n);  // not restarted by activation
  // Disabling the component alone does not stop it.
  waiter->StartCoroutine(waiter->Forever());
  waiter->SetEnabled(false);
  Step(2);
  EXPECT_GT(waiter->marks.size(), n);
  GameObject::Destroy(obj);
  Step(3);
  // Counts over the whole engine, so no routine of the destroyed object may be left behind, even
  // one that would no longer leave marks.
  EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, StopCoroutineStopsOneRoutine) {
  RoutineId a = waiter->StartCoroutine(waiter->Forever());
  waiter->StartCoroutine(waiter->Scaled(0.1f));
  // Forever has already left one "tick" on starting. Stopping it before any frame runs keeps it at
  // that one, and the other routine carries on.
  waiter->StopCoroutine(a);
  RunFor(0.2f);
  EXPECT_EQ(waiter->marks, (std::vector<std::string>{"tick", "scaled"}));
}

TEST_F(SchedulerTest, FrameTimeIsCappedAndFixedStepsFollowScaledTime) {
  engine->Frame(2.0f);  // a hitch: capped at 1/3 s
  EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
  // Taken after the hitch, so that any steps run by the long frame do not count.
  double before = Time::fixedTime();
  Time::SetFixedDeltaTime(0.01f);
  Time::SetTimeScale(0.5f);
  RunFor(1.0f);
  // One second at half speed is 0.5 s of fixed time. The tolerance is a little over one 0.01 s
  // step, as a frame may end partway through a step.
  EXPECT_NEAR(Time::fixedTime() - before, 0.5, 0.011);
  EXPECT_NEAR(Time::fixedDeltaTime(), 0.01f, 1e-7f);
}


// A timer the simulation sets (from a physics step) lands on the same step at
// any frame rate, and a time scale set inside a step paces the very next one.
class StepTimers : public Component {
  SKY_COMPONENT(StepTimers, Component)
 public:
  std::vector<std::string> marks;
  void FixedUpdate() override {
    // Acts in a single step, so the scale is changed and each timer is set just once.
    if (Time::stepCount() != 10) return;
    Time::SetTimeScale(0.5f);
    // A step is 0.02 s of game time at any scale, so 0.1 s covers five steps, 10 to 14, and the
    // call belongs in step 14.
    Invoke(&StepTimers::Ring, 0.1f);
    StartCoroutine(Later());
  }
  // The suffix "f" shows that the call ran inside a fixed step; one run from the frame's own
  // update would lack it.
  void Ring() { marks.push_back("call@" + std::to_string(Time::stepCount()) + (Time::inFixedStep() ? "f" : "")); }
  Routine Later() {
    co_await wait::Seconds(0.1f);
    marks.push_back("wait@" + std::to_string(Time::stepCount()) + (Time::inFixedStep() ? "f" : ""));
  }
};
SKY_REGISTER(StepTimers) { t.Method("Ring", &StepTimers::Ring); }

TEST_F(SchedulerTest, TimersAndTimeScaleSetInAStepLandOnTheSameStepAtAnyFrameRate) {
  std::vector<std::string> seen[3];
  uint64_t steps[3] = {};
  const float rates[3] = {24, 60, 240};
  for (int i = 0; i < 3; ++i) {
    // The old engine is torn down before the next one is built, so each rate starts with fresh
    // clocks and no leftover timers.
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->NewScene("Test");
    auto* t = GameObject::Create("timers")->AddComponent<StepTimers>();
    RunFor(1.0f, 1.0f / rates[i]);
    // Copied now, because the component goes away with its engine on the next pass.
    seen[i] = t->marks;
    steps[i] = Time::stepCount();
  }
  // 0.1 s of physics time after the start of step 10: inside step 14, at
  // every frame rate.
  ASSERT_EQ(seen[0], (std::vector<std::string>{"call@14f", "wait@14f"}));
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
  // 0.2 s at scale 1 (10 steps), then 0.8 s at 0.5: 20 more, give or take
  // the part step a frame boundary leaves.
  for (uint64_t n : steps) EXPECT_NEAR(static_cast<double>(n), 30.0, 1.0);
}

TEST_F(SchedulerTest, StepFractionSaysHowFarTheFrameIsTowardTheNextStep) {
  // 0.005 s is a quarter of the 0.02 s step, so no step runs yet.
  engine->Frame(0.005f);
  EXPECT_EQ(Time::stepCount(), 0u);
  EXPECT_NEAR(Time::stepFraction(), 0.25f, 1e-4f);
  engine->Frame(0.02f);  // 0.025 s: one step and a quarter
  EXPECT_EQ(Time::stepCount(), 1u);
  EXPECT_NEAR(Time::stepFraction(), 0.25f, 1e-4f);
  Time::SetTimeScale(0.5f);  // a step now takes 0.04 s of real time
  engine->Frame(0.01f);  // 0.015 s banked of 0.04
  // The time left over is kept in real seconds: 0.005 + 0.01 = 0.015, and 0.015 / 0.04 = 0.375.
  // Scaling only the new frame's time would give 0.01 / 0.02 = 0.5 instead.
  EXPECT_NEAR(Time::stepFraction(), 0.375f, 1e-4f);
}

}  // namespace
}  // namespace sky::test
