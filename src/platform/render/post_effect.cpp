/*
 * Holds the default effect, a plain copy, and a tint. Each makes a single Graphics::Blit from
 * source to destination, so a null destination passes straight through.
 */
#include "platform/render/post_effect.h"

#include "platform/core/codecs.h"

namespace sky {

SKY_REGISTER(PostEffect) {}

void PostEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination);
}

SKY_REGISTER(ColorTintEffect) {
  t.Field("color", &ColorTintEffect::color);
  t.Field("amount", &ColorTintEffect::amount);
  t.Field("grayscale", &ColorTintEffect::grayscale);
}

void ColorTintEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // Created on the first call and then kept; the fields are written into it each time, so changing
  // them takes effect on the next image.
  if (!material_) material_ = Material::Create("Hidden/Tint");
  static const int amountId = Shader::PropertyToID("_Amount");
  static const int grayId = Shader::PropertyToID("_Grayscale");
  material_->SetColor(Material::kColor, color);
  material_->SetFloat(amountId, amount);
  material_->SetFloat(grayId, grayscale ? 1.0f : 0.0f);
  Graphics::Blit(source, destination, material_.get(), 0);
}

}  // namespace sky
