// A directional light: the sun. The first enabled light lights the scene and,
// on the quality levels with shadows, casts them.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {

class Light : public Component {
  SKY_COMPONENT(Light, Component)
 public:
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 1;  // multiplier on color
  bool shadows = true;
  float shadowStrength = 0.8f;  // 0 no darkening, 1 black shadows

  // The light shines along the object's forward axis.
  Vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
  // The light the renderer uses (first enabled), or null.
  static Light* sun();
};

}  // namespace sky
