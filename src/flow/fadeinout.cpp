/*
 * Tweens the alpha of a Graphic found at or below its object, looked up again for each fade.
 * OnEnable starts the fade-in and schedules the clearing.
 */
#include "flow/fadeinout.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

SKY_REGISTER(Fadeinout) { t.Method("FadOutTime", &Fadeinout::FadOutTime); }

namespace {
sky::Graphic* Element(sky::Component* c) { return c->GetComponentInChildren<sky::Graphic>(true); }
}  // namespace

void Fadeinout::OnEnable() {
  fade_In();
  Invoke(&Fadeinout::FadOutTime, 1.0f);
}

void Fadeinout::fade_In() {
  // FadOutTime comes after 1 s, when this 10 s tween is a tenth through.
  if (sky::Graphic* g = Element(this)) sky::Tween::Alpha(g, 1, 10);
  sky::log::Info("fade_In");
}

void Fadeinout::FadOutTime() { fade_Out(); }

void Fadeinout::fade_Out() {
  if (sky::Graphic* g = Element(this)) sky::Tween::Alpha(g, 0, 0.01f);
  sky::log::Info("fade_Out");
}
