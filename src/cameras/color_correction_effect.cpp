/*
 * Draws the picture through a material that is created on the first draw. The four grading values
 * are sent again on each graded draw, so a changed field shows in the next picture.
 */
#include "cameras/color_correction_effect.h"

#include "platform/core/codecs.h"
#include "platform/render/material.h"

SKY_REGISTER(ColorCorrectionEffect) {
  t.Field("saturation", &ColorCorrectionEffect::saturation);
  t.Field("contrast", &ColorCorrectionEffect::contrast);
  t.Field("brightness", &ColorCorrectionEffect::brightness);
  t.Field("tint", &ColorCorrectionEffect::tint);
}

void ColorCorrectionEffect::OnRenderImage(sky::RenderTexture* source, sky::RenderTexture* destination) {
  if (!material_) material_ = sky::Material::Create("ColorCorrection");
  // Static, so the name lookup runs once and all instances share the id.
  static const int sat = sky::Shader::PropertyToID("_Saturation");
  static const int con = sky::Shader::PropertyToID("_Contrast");
  static const int bri = sky::Shader::PropertyToID("_Brightness");
  // Without a shader pass the picture is copied ungraded; returning without a blit would leave the
  // destination unwritten.
  if (!material_->shader() || material_->shader()->passCount() < 1) {
    sky::Graphics::Blit(source, destination);
    return;
  }
  material_->SetFloat(sat, saturation);
  material_->SetFloat(con, contrast);
  material_->SetFloat(bri, brightness);
  material_->SetColor(sky::Material::kColor, tint);
  sky::Graphics::Blit(source, destination, material_.get(), 0);
}
