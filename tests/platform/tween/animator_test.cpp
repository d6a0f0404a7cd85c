/*
 * Loads animator controllers from JSON test data, runs them on the engine clock and checks which
 * state they reach and what pose the clips write. A test makes its animator, sets parameters or
 * calls Play, lets time pass with Step or RunFor, then reads the state. The clips move the object
 * along local x, so one number tells which clip ran and how far it got.
 */
#include "platform/tween/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

class AnimatorTest : public test::EngineTest {
 protected:
  AnimatorTest() : EngineTest("platform/tween/data") {}
  // Makes a new object on each call, so two animators can use one controller file and still have
  // poses of their own. A failed load is reported with its path, but EXPECT does not return, so
  // the test goes on.
  Animator* Make(const std::string& name, const std::string& controller) {
    GameObject* g = GameObject::Create(name);
    auto* a = g->AddComponent<Animator>();
    a->controller = Assets::Load<AnimatorController>(controller);
    EXPECT_TRUE(a->controller) << controller;
    return a;
  }
  static float X(const Animator* a) { return a->transform()->localPosition().x; }
};

TEST_F(AnimatorTest, BoolParametersChooseTheStateAndItsClip) {
  Animator* a = Make("Humanoid", "animations/humanoid.controller.json");
  Step();
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_EQ(X(a), 0.0f);

  // The rows run in order on one animator, and each starts from the pose the row before it left.
  // Idle therefore expects x 1 in the fourth row, where First put it in the third. With both flags
  // on, Second wins.
  const struct {
    bool anim1, anim2;
    const char* state;
    float x;  // the pose of the chosen clip; Idle has none and keeps the last
  } steps[] = {
      {false, true, "Second", 2}, {true, true, "Second", 2}, {true, false, "First", 1},
      {false, false, "Idle", 1},  {false, true, "Second", 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string("anim1=") + (s.anim1 ? "on" : "off") + " anim2=" + (s.anim2 ? "on" : "off"));
    a->SetBool("anim1", s.anim1);
    a->SetBool("anim2", s.anim2);
    EXPECT_EQ(a->GetBool("anim1"), s.anim1);
    Step();
    EXPECT_EQ(a->currentState(), s.state);
    EXPECT_EQ(X(a), s.x);
  }
}

TEST_F(AnimatorTest, ExitTimeLeavesAStateAfterItsClipHasPlayed) {
  Animator* a = Make("Humanoid", "animations/humanoid.controller.json");
  ASSERT_TRUE(a->Play("Wave"));
  RunFor(0.5f);
  EXPECT_TRUE(a->IsInState("Wave"));
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-3f);
  EXPECT_NEAR(X(a), 0.5f, 1e-3f);
  // Wave was half done after 0.5 s, so it lasts 1 s. This brings the total to 1.05 s, just past
  // the end, where the exit time takes effect.
  RunFor(0.55f);
  EXPECT_TRUE(a->IsInState("Idle"));
  EXPECT_NEAR(X(a), 1.0f, 1e-3f);  // Wave held its last pose; Idle changes nothing
}

TEST_F(AnimatorTest, UnscaledAnimatorsRunWhileTimeIsStoppedAndDisabledOnesHold) {
  Animator* game = Make("Scenery", "animations/ramp.controller.json");
  Animator* ui = Make("PausePanel", "animations/ramp.controller.json");
  ui->updateMode = AnimationUpdateMode::UnscaledTime;
  Time::SetTimeScale(0);
  RunFor(0.5f);
  EXPECT_EQ(X(game), 0.0f);
  EXPECT_NEAR(X(ui), 0.5f, 1e-3f);
  ui->SetEnabled(false);
  // Time spent disabled is not made up later: the next 0.25 s takes x from 0.5 to 0.75, not to 1.
  RunFor(0.25f);
  EXPECT_NEAR(X(ui), 0.5f, 1e-3f);
  ui->SetEnabled(true);
  RunFor(0.25f);
  EXPECT_NEAR(X(ui), 0.75f, 1e-3f);
  RunFor(1.0f);
  EXPECT_NEAR(X(ui), 1.0f, 1e-3f);  // "loop": false holds the end
  EXPECT_TRUE(ui->IsInState("Ramp"));
}

TEST_F(AnimatorTest, UnknownParametersAndStatesAreNamedAndIgnored) {
  Animator* a = Make("Croc", "animations/humanoid.controller.json");
  log::Capture cap;
  a->SetBool("anim3", true);
  EXPECT_TRUE(cap.Contains("Animator on 'Croc': SetBool: no parameter 'anim3' in"));
  EXPECT_FALSE(a->GetBool("anim3"));
  EXPECT_FALSE(a->Play("Run"));
  EXPECT_TRUE(cap.Contains("Animator on 'Croc': Play: no state 'Run'"));
  Step();
  EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, ControllerFaultsNameFileAndPlaceAndTheRestWorks) {
  // Opened before the load, because the faults are logged while the controller is being read.
  log::Capture cap;
  auto c = Assets::Load<AnimatorController>("animations/bad.controller.json");
  ASSERT_TRUE(c);
  const char* expected[] = {
      "bad.controller.json: parameters.count: expected true or false, found 3",
      "bad.controller.json: defaultState: no state \"Nowhere\"; using 'Closed'",
      "bad.controller.json: states[1] (Open): clip: cannot load \"animations/none.json\"",
      "bad.controller.json: transitions[0]: to: no state \"Ajar\"",
      "bad.controller.json: transitions[1]: when.opened: no such parameter",
      "bad.controller.json: transitions[2]: a transition needs \"when\" or \"exitTime\"",
  };
  for (const char* e : expected) EXPECT_TRUE(cap.Contains(e)) << e;
  EXPECT_EQ(c->transitions.size(), 1u);

  GameObject* g = GameObject::Create("Gate");
  auto* a = g->AddComponent<Animator>();
  a->controller = c;
  // Set before the first step, so a single step must carry the gate from its default state to
  // Open, although the clip of Open could not be loaded.
  a->SetBool("open", true);
  Step();
  EXPECT_TRUE(a->IsInState("Open"));
}

}  // namespace
}  // namespace sky
