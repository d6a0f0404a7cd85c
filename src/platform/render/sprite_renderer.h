// A sprite in the world (cracks, decals, signs): a quad in the object's xy
// plane, sized by the sprite's pixels per unit, facing the object's -z (the
// side a camera looking along +z sees). Unlit and blended.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/texture.h"

namespace sky {

class SpriteRenderer : public Component {
  SKY_COMPONENT(SpriteRenderer, Component)
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  int sortingOrder = 0;  // higher draws later

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<SpriteRenderer*>& enabledSprites();
};

}  // namespace sky
