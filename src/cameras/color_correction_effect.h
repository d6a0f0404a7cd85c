// The chase view's colour grade (saturation, contrast, brightness, tint). The
// intro fly-in switches it off while it flies and on again when it hands over.
#pragma once

#include <memory>

#include "platform/render/post_effect.h"

class ColorCorrectionEffect : public sky::PostEffect {
  SKY_COMPONENT(ColorCorrectionEffect, sky::PostEffect)
 public:
  float saturation = 1.15f;  // 1 unchanged, 0 grey
  float contrast = 1.08f;    // 1 unchanged
  float brightness = 1.0f;   // 1 unchanged
  sky::Color tint = sky::Color::White();

  void OnRenderImage(sky::RenderTexture* source, sky::RenderTexture* destination) override;

 private:
  std::shared_ptr<sky::Material> material_;
};
