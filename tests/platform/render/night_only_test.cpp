// Night-only renderers (headlight beams) show while the scene is lit as
// night and hide by day, following the scene's look as it changes.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/night_only.h"
#include "platform/render/render_settings.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

class NightOnlyTest : public test::EngineTest {
 protected:
  void TearDown() override {
    RenderSettings::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(NightOnlyTest, RenderersBelowShowOnlyWhileTheSceneGlows) {
  struct Case {
    float glowAtWake, glowLater;
    bool shownAtWake, shownLater;
  };
  const Case cases[] = {{0, 0, false, false}, {2, 2, true, true}, {0, 1.5f, false, true}, {2, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.glowAtWake << " then " << c.glowLater);
    RenderSettings::glow = c.glowAtWake;
    GameObject* car = GameObject::Create("Headlights");
    auto* own = car->AddComponent<MeshRenderer>();
    GameObject* child = GameObject::Create("Beam");
    child->transform()->SetParent(car->transform());
    auto* below = child->AddComponent<MeshRenderer>();
    auto* night = car->AddComponent<NightOnly>();
    Step(1);
    EXPECT_EQ(night->shown(), c.shownAtWake);
    EXPECT_EQ(own->enabled(), c.shownAtWake);
    EXPECT_EQ(below->enabled(), c.shownAtWake);
    RenderSettings::glow = c.glowLater;
    Step(1);
    EXPECT_EQ(own->enabled(), c.shownLater);
    EXPECT_EQ(below->enabled(), c.shownLater);
    // Something else shows every renderer of the car (a revive): by day the
    // beams are hidden again by the next frame; something hides them at
    // night (the car blown up): they stay hidden.
    own->SetEnabled(!c.shownLater);
    below->SetEnabled(!c.shownLater);
    Step(1);
    EXPECT_FALSE(own->enabled());
    EXPECT_FALSE(below->enabled());
    GameObject::DestroyImmediate(car);
  }
}

}  // namespace
}  // namespace sky
