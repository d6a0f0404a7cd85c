// Scrolls the "_MainTex" of one of its renderer's materials by a fixed
// amount every physics step (so the same at every frame rate).
#pragma once

#include <cstdint>

#include "platform/core/component.h"

namespace sky {
class MeshRenderer;
class Material;
}  // namespace sky

class AnimateMaterial : public sky::Component {
  SKY_COMPONENT(AnimateMaterial, sky::Component)
 public:
  int32_t materialIndex = 0;
  float xSpeed = 0.2f, ySpeed = 0.2f;  // offset per physics step
  float xOffset = 0, yOffset = 0;

  void Awake() override;
  void FixedUpdate() override;
  // The renderer's own copy of material `materialIndex` (null when out of range).
  sky::Material* mat() const;

 private:
  sky::Ref<sky::MeshRenderer> renderer_;
};
