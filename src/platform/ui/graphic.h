// Graphics: the UI elements that draw (Image, Text) and that pointers hit.
//
// The drawn colour is `color`, times the tint of a Selectable on the same
// object (pressed, disabled), times the render alpha. The render alpha is a
// separate multiplier (SetAlpha, CrossFadeAlpha) so that fades never lose the
// colour a designer gave the element.
//
// A graphic with raycastTarget hits pointers inside its rectangle, whatever
// its alpha; the hit goes to the nearest object from it upwards that handles
// pointers (a button's caption hits the button).
#pragma once

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace sky {

struct UIDrawContext;

class Graphic : public Component {
  SKY_COMPONENT(Graphic, Component)
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  void SetColor(Color c) { color = c; }
  // The render alpha (0..1), on top of the colour's own alpha.
  void SetAlpha(float alpha);
  float GetAlpha() const { return alpha_; }
  // Fades the render alpha to `alpha` over `duration` seconds of scaled time
  // (real time with ignoreTimeScale). A new fade replaces a running one.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool isFading() const { return fadeDuration_ > 0; }

  RectTransform* rectTransform() const;

  // The colour it draws with now (tints and render alpha applied).
  Color drawColor() const;

  void Update() override;

  // Draws into the UI's draw list at `screen` (pixels); `pixelScale` is the
  // size of one canvas unit in pixels there.
  virtual void Draw(UIDrawContext& ctx, const Rect& screen, float pixelScale) const;

 protected:
  float alpha_ = 1;
  float fadeFrom_ = 1, fadeTo_ = 1, fadeTime_ = 0, fadeDuration_ = 0;
  bool fadeRealTime_ = false;
};

}  // namespace sky
