#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace sky {
namespace {

using test::UITest;

void ExpectRect(const Rect& r, const Rect& want, const std::string& what) {
  EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(r.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(r.height, want.height, 1e-3f) << what;
}

class LayoutTest : public UITest {};

TEST_F(LayoutTest, AnchorsFollowTheScreenAtTwoSizes) {
  GameObject* canvas = MakeCanvas();
  // Bottom-left corner, 10 right and 20 up.
  GameObject* corner = MakeRect("corner", canvas, {0, 0}, {10, 20}, {100, 50});
  // Top-right corner, 10 in from both edges.
  GameObject* topRight = MakeRect("topRight", canvas, {1, 1}, {-10, -10}, {100, 50});
  // Stretched over the canvas with a 20-unit margin.
  GameObject* stretch = MakeRect("stretch", canvas, {0.5f, 0.5f}, {0, 0}, {-40, -40});
  auto* srt = stretch->GetComponent<RectTransform>();
  srt->anchorMin = {0, 0};
  srt->anchorMax = {1, 1};
  // The top-right quarter of a centred parent scaled ×2 (a pulse animation).
  GameObject* parent = MakeRect("parent", canvas, {0.5f, 0.5f}, {0, 0}, {200, 100});
  parent->transform()->SetLocalScale({2, 2, 1});
  GameObject* child = MakeRect("child", parent, {1, 1}, {0, 0}, {50, 50});

  struct Case {
    int w, h;
    float match;
    Rect corner, topRight, stretch, child;
  };
  const Case cases[] = {
      {1280, 720, 0, {10, 20, 100, 50}, {1170, 660, 100, 50}, {20, 20, 1240, 680}, {740, 360, 100, 100}},
      {2560, 1440, 0, {20, 40, 200, 100}, {2340, 1320, 200, 100}, {40, 40, 2480, 1360}, {1480, 720, 200, 200}},
      // A tall screen matched by height: 2 pixels per unit, the canvas 640 units wide.
      {1280, 1440, 1, {20, 40, 200, 100}, {1060, 1320, 200, 100}, {40, 40, 1200, 1360}, {840, 720, 200, 200}},
  };
  for (const Case& c : cases) {
    Screen::SetResolution(c.w, c.h, false);
    canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
    std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    ExpectRect(corner->GetComponent<RectTransform>()->screenRect(), c.corner, "corner " + at);
    ExpectRect(topRight->GetComponent<RectTransform>()->screenRect(), c.topRight, "topRight " + at);
    ExpectRect(srt->screenRect(), c.stretch, "stretch " + at);
    ExpectRect(child->GetComponent<RectTransform>()->screenRect(), c.child, "child " + at);
  }
}

TEST_F(LayoutTest, ScaleBlendsWidthAndHeightInLogSpace) {
  auto* c = MakeCanvas()->GetComponent<Canvas>();
  c->matchWidthOrHeight = 0.5f;
  Screen::SetResolution(2560, 360, false);  // twice as wide, half as tall: they meet at 1
  EXPECT_NEAR(c->pixelScale(), 1.0f, 1e-5f);
  c->referenceResolution = {0, 720};  // bad content: no division by zero
  EXPECT_EQ(c->pixelScale(), 1.0f);
  c->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  c->scaleFactor = 1.5f;
  EXPECT_EQ(c->pixelScale(), 1.5f);
}

TEST_F(LayoutTest, ObjectsOutsideACanvasHaveNoScreenRect) {
  GameObject* loose = GameObject::Create("loose");
  auto* rt = loose->AddComponent<RectTransform>();
  EXPECT_EQ(rt->screenRect(), Rect{});
  EXPECT_EQ(rt->canvas(), nullptr);
  // An object with no RectTransform fills its parent.
  GameObject* canvas = MakeCanvas();
  GameObject* panel = MakeRect("panel", canvas, {0, 0}, {100, 100}, {300, 200});
  GameObject* bare = GameObject::Create("bare", panel->transform());
  GameObject* inner = MakeRect("inner", bare, {0, 0}, {0, 0}, {10, 10});
  ExpectRect(inner->GetComponent<RectTransform>()->screenRect(), {100, 100, 10, 10}, "inner");
}

}  // namespace
}  // namespace sky
