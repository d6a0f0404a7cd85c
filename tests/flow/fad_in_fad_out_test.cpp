/*
 * Drives the flash image through a fresh engine and reads its alpha after given stretches of time.
 * Each test builds the flash with one helper; a static flag says whether a flash was showing when
 * the scene changed, so it outlives the scene and is cleared after each test.
 */
#include <gtest/gtest.h>

#include "flow/fad_in_fad_out.h"
#include "platform/ui/image.h"
#include "state/global_script.h"
#include "support/engine_fixture.h"

namespace {

using sky::GameObject;

class FadInFadOutTest : public sky::test::EngineTest {
 protected:
  FadInFadOut* Make() {
    GameObject* g = GameObject::Create("Flash");
    auto* f = g->AddComponent<FadInFadOut>();
    f->img = g->AddComponent<sky::Image>();
    Step();
    return f;
  }
  void TearDown() override {
    GlobalScript::FadinStatus = false;
    EngineTest::TearDown();
  }
};

TEST_F(FadInFadOutTest, StartsClearUnlessAFlashWasShowingWhenTheSceneChanged) {
  GlobalScript::FadinStatus = false;
  EXPECT_EQ(Make()->img->GetAlpha(), 0.0f);
  EXPECT_EQ(FadInFadOut::instance->img->GetAlpha(), 0.0f);
  engine->NewScene("Next");
  GlobalScript::FadinStatus = true;
  EXPECT_EQ(Make()->img->GetAlpha(), 1.0f);  // as authored
}

// Checkpoints fall at 0.52, 0.85 and 1.35 s: just after full, just into the fade-out from 0.8, and
// just past the clear at 1.3.
TEST_F(FadInFadOutTest, FlashInWithinHalfASecondOutFromPointEightClearAtOnePointThree) {
  auto* f = Make();
  f->FadInButton();
  EXPECT_TRUE(GlobalScript::FadinStatus);
  RunFor(0.52f);
  EXPECT_NEAR(f->img->GetAlpha(), 1.0f, 1e-3f);
  RunFor(0.33f);
  EXPECT_LT(f->img->GetAlpha(), 1.0f);
  RunFor(0.5f);
  EXPECT_NEAR(f->img->GetAlpha(), 0.0f, 1e-3f);
}

TEST_F(FadInFadOutTest, FrozenTimeHoldsTheFade) {
  auto* f = Make();
  f->fadIn();
  sky::Time::SetTimeScale(0);
  RunFor(2);
  EXPECT_EQ(f->img->GetAlpha(), 0.0f);
}

}  // namespace
