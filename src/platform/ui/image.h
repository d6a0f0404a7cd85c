// An image: a sprite (or a plain rectangle of its colour when it has none)
// stretched over its rectangle. Filled images show only part of the picture,
// by `fillAmount` (0..1): a bar growing from one side, or a clock hand sweep
// (Radial360) from `fillOrigin`, as gauges and cool-down rings do.
//
// A material only tints: its "_Color" multiplies the image colour (the UI
// draws through ImGui, which has no shaders of its own).
#pragma once

#include <memory>

#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace sky {

// Sliced: the sprite's border (Sprite::border) keeps its corners at their
// size, times `borderScale` canvas units per sprite pixel, and stretches the
// edges and the middle, so one small rounded picture makes panels and
// buttons of any size.
enum class ImageType { Simple, Filled, Sliced };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

class Image : public Graphic {
  SKY_COMPONENT(Image, Graphic)
 public:
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Material> material;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;  // 0..1
  bool fillClockwise = true;
  bool preserveAspect = false;
  float borderScale = 1;  // canvas units per sprite pixel of a sliced border

  void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
  void SetMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
  void SetFillAmount(float f);

  // The outline drawn for `screen` with the current fill (pixels, y up):
  // a quad, or a fan from the centre for a radial fill; empty when nothing shows.
  void FillPolygon(const Rect& screen, std::vector<Vec2>& points) const;

  void Draw(UIDrawContext& ctx, const Rect& screen, float pixelScale) const override;

 private:
  void DrawSliced(UIDrawContext& ctx, const Rect& r, Color c, float pixelScale) const;
};

}  // namespace sky
