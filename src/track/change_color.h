// Colours an object and a UI swatch from a gradient: `color_Value` picks the
// point on `color` (a slider binds ChangeEffectColor); while `isChangeColor`
// is set, every material under `m_obj` gets that colour (× 1.75, a glow) in
// its "_TintColor", "_Color" and "_RimColor".
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/gradient.h"

namespace sky {
class MeshRenderer;
class Image;
}  // namespace sky

class ChangeColor : public sky::Component {
  SKY_COMPONENT(ChangeColor, sky::Component)
 public:
  sky::Gradient color;
  sky::Color m_changeColor;
  sky::Ref<sky::GameObject> m_obj;
  std::vector<sky::Ref<sky::MeshRenderer>> m_rnds;
  float color_Value = 0;  // 0..1 along the gradient
  bool isChangeColor = false;
  sky::Ref<sky::Image> m_ColorHandler;

  void Update() override;
  void ChangeEffectColor(float value);
  void CheckIsColorChange(bool value);
  void CheckColorState();
};
