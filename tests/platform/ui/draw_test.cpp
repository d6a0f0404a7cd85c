/*
 * Builds small UI trees with the fixture, steps a frame and checks what was drawn from two sides:
 * the UI service's own list of drawn items, and the vertices that ended up in ImGui's draw data. A
 * property set on a component shows in either one after the next Step, so the drawing tests change
 * something, step, then look. The fill test is the exception: it asks the image for its outline
 * directly and needs no frame.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sky {
namespace {

class DrawTest : public test::UITest {
 protected:
  // Gives -1 when there is no valid draw data, so a frame that drew nothing (0 or more) can be
  // told from one that was not rendered.
  int Vertices() {
    ImDrawData* d = ui->drawData();
    return d && d->Valid ? d->TotalVtxCount : -1;
  }
};

TEST_F(DrawTest, TextsAndImagesReachImGuiDrawData) {
  Step();
  // The count before any element exists is the baseline; later checks use the difference, so
  // vertices from elsewhere in the frame do not matter.
  int empty = Vertices();
  ASSERT_GE(empty, 0);
  GameObject* canvas = MakeCanvas();
  GameObject* button = MakeRect("Level01", canvas, {0, 0}, {100, 100}, {200, 80});
  button->AddComponent<Image>()->color = Color(0.2f, 0.4f, 1, 1);
  GameObject* caption = MakeRect("caption", button, {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* text = caption->AddComponent<Text>();
  text->text = "Level 01";
  text->fontSize = 30;
  text->alignment = TextAnchor::MiddleCenter;
  Step();
  EXPECT_TRUE(ui->fontLoaded()) << "DejaVu Sans should be installed";
  ASSERT_EQ(ui->drawn().size(), 2u);
  EXPECT_EQ(ui->drawn()[0].kind, "Image");  // parents under children: drawn first
  const UIDrawnItem* t = ui->FindDrawnText("Level 01");
  ASSERT_NE(t, nullptr);
  // The button spans x 100 to 300 and y 100 to 180, so its centre is (200, 140). The caption is
  // centred there with size 200 × 80, which puts its corner back at (100, 100).
  EXPECT_EQ(t->rect, (Rect{100, 100, 200, 80}));
  int withText = Vertices();
  // A quad for the image and one per glyph (seven letters; the space draws nothing).
  EXPECT_EQ(withText - empty, 4 + 7 * 4);

  caption->SetActive(false);
  Step();
  EXPECT_EQ(ui->FindDrawnText("Level 01"), nullptr);
  EXPECT_EQ(Vertices() - empty, 4);
  // This switches off the component, not the object: the button below stays active and must still
  // vanish from the drawn list.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  Step();
  EXPECT_TRUE(ui->drawn().empty());
}

TEST_F(DrawTest, LongTextsWrapAtTheirWidth) {
  GameObject* canvas = MakeCanvas();
  auto* text = MakeRect("privacy", canvas, {0, 0}, {0, 0}, {120, 400})->AddComponent<Text>();
  text->text = "one two three four";
  text->fontSize = 20;
  Step();
  int wrapped = Vertices();
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  Step();
  EXPECT_EQ(Vertices(), wrapped);  // same glyphs either way: wrapping only moves them
  ImDrawData* d = ui->drawData();
  ASSERT_GT(d->CmdListsCount, 0);
  float maxX = 0;
  text->horizontalOverflow = HorizontalWrapMode::Wrap;
  Step();
  // Fetched again because ImGui's draw data describes one frame, and the Step above started
  // another.
  d = ui->drawData();
  for (int i = 0; i < d->CmdListsCount; ++i)
    for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) maxX = std::max(maxX, v.pos.x);
  // The box starts at x = 0 and is 120 wide; one pixel is left for glyph edges.
  EXPECT_LE(maxX, 121.0f);
}

TEST_F(DrawTest, FilledImagesShowTheirShare) {
  GameObject* canvas = MakeCanvas();
  auto* img = MakeRect("nosImg", canvas, {0, 0}, {0, 0}, {100, 100})->AddComponent<Image>();
  img->type = ImageType::Filled;
  std::vector<Vec2> pts;
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Rect bounds;  // of the outline
  };
  // Bounds are x, y, width, height with y upwards. Horizontal from origin 1 at 0.25 keeps the last
  // 25 of 100 units, so x starts at 75.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {0, 0, 25, 100}},
      {FillMethod::Horizontal, 1, 0.25f, {75, 0, 25, 100}},
      {FillMethod::Vertical, 1, 0.5f, {0, 50, 100, 50}},
      // A quarter sweep clockwise from the top: the top-right quarter.
      {FillMethod::Radial360, 2, 0.25f, {50, 50, 50, 50}},
      {FillMethod::Radial360, 0, 0.5f, {0, 0, 50, 100}},  // from the bottom, clockwise: the left half
  };
  for (const Case& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    // The same vector serves all cases, so the call has to replace its contents: leftover points
    // would widen the next case's bounds.
    img->FillPolygon({0, 0, 100, 100}, pts);
    ASSERT_GE(pts.size(), 3u);
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 p : pts) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    Rect b = Rect::MinMax(lo, hi);
    EXPECT_NEAR(b.x, c.bounds.x, 0.5f) << static_cast<int>(c.method) << "/" << c.origin;
    EXPECT_NEAR(b.y, c.bounds.y, 0.5f) << static_cast<int>(c.method) << "/" << c.origin;
    EXPECT_NEAR(b.width, c.bounds.width, 0.5f) << static_cast<int>(c.method) << "/" << c.origin;
    EXPECT_NEAR(b.height, c.bounds.height, 0.5f) << static_cast<int>(c.method) << "/" << c.origin;
  }
  img->SetFillAmount(0);
  img->FillPolygon({0, 0, 100, 100}, pts);
  EXPECT_TRUE(pts.empty());
  // The setter limits its value: 3 is stored as 1.
  img->SetFillAmount(3);
  EXPECT_EQ(img->fillAmount, 1.0f);
}

TEST_F(DrawTest, SpritesDrawTexturedWithTheirColourAndMaterialTint) {
  GameObject* canvas = MakeCanvas();
  auto* img = MakeRect("avatar", canvas, {0, 0}, {10, 10}, {64, 64})->AddComponent<Image>();
  img->sprite = Sprite::Create(Texture::Create(8, 8, Color::White()));
  img->color = Color(1, 0, 0, 1);
  img->material = Material::Create("Sprites");
  img->material->SetColor(Color(1, 1, 1, 0.5f));
  Step();
  ASSERT_EQ(ui->drawn().size(), 1u);
  EXPECT_TRUE(ui->drawn()[0].textured);
  // Image colour and material tint multiply per channel: alpha 1 × 0.5 gives 0.5, while red stays
  // 1 × 1.
  EXPECT_EQ(ui->drawn()[0].color, Color(1, 0, 0, 0.5f));
}

}  // namespace
}  // namespace sky
