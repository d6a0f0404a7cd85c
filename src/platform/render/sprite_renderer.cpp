/*
 * Publishes five sprite fields by name and tracks which sprite components are enabled: OnEnable
 * adds the component to one shared registry, OnDisable takes it out, and enabledSprites() exposes
 * the registry's live list.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/codecs.h"
#include "platform/render/registry.h"

namespace sky {
namespace {
// Built on the first call, so it exists whichever caller comes first.
detail::Registry<SpriteRenderer>& Sprites() {
  static detail::Registry<SpriteRenderer> r;
  return r;
}
}  // namespace

SKY_REGISTER(SpriteRenderer) {
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("color", &SpriteRenderer::color);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("flipY", &SpriteRenderer::flipY);
  t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void SpriteRenderer::OnEnable() { Sprites().Add(this); }
void SpriteRenderer::OnDisable() { Sprites().Remove(this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::enabledSprites() { return Sprites().Live(); }

}  // namespace sky
