/*
 * Keeps a render alpha apart from `color` and works out the colour an element draws with.
 * CrossFadeAlpha records a fade, Update moves alpha_ along it each frame, and drawColor multiplies
 * the result in. A positive fadeDuration_ is what marks a fade as running.
 */
#include "platform/ui/graphic.h"

#include <algorithm>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_draw.h"

namespace sky {

SKY_REGISTER(Graphic) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::SetAlpha(float alpha) {
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
  // Ends a running fade, which would otherwise overwrite this alpha on the next Update.
  fadeDuration_ = 0;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (duration <= 0) {
    SetAlpha(alpha);
    return;
  }
  // Starting from the present alpha lets a new fade take over midway without a jump.
  fadeFrom_ = alpha_;
  fadeTo_ = alpha;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  fadeRealTime_ = ignoreTimeScale;
}

void Graphic::Update() {
  if (fadeDuration_ <= 0) return;
  fadeTime_ += fadeRealTime_ ? Time::unscaledDeltaTime() : Time::deltaTime();
  float t = std::min(1.0f, fadeTime_ / fadeDuration_);
  // Fading 1 to 0 over 0.5 s, 0.1 s in: t = 0.2, alpha 0.8.
  alpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
  if (t >= 1) fadeDuration_ = 0;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::drawColor() const {
  Color c = color;
  for (Selectable* s : gameObject()->GetComponents<Selectable>()) {
    Graphic* target = s->targetGraphic.get();
    if (target && target != this) continue;
    // Without a targetGraphic, only the graphic that GetComponent returns is tinted.
    if (!target && gameObject()->GetComponent<Graphic>() != this) continue;
    Color tint = s->currentTint();
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    break;
  }
  c.a *= alpha_;
  return c;
}

void Graphic::Draw(UIDrawContext&, const Rect&, float) const {}

}  // namespace sky
