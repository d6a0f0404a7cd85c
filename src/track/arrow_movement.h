// Steps a texture's offset (arrows on a sign) by `speed` every `interval`
// seconds, jumping back to 0 once it reaches 1.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class Material;
}

class ArrowMovement : public sky::Component {
  SKY_COMPONENT(ArrowMovement, sky::Component)
 public:
  std::shared_ptr<sky::Material> material;  // the renderer's own copy, taken when created
  float speed = 0.5f;
  float interval = 0.5f;  // scaled seconds
  float waitTime = 0;
  sky::Vec2 offset{0.0f};

  void Awake() override;
  void Update() override;
};
