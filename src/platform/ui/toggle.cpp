/*
 * Flips a boolean on click, shows it as the graphic's alpha and tells listeners about changes made
 * through SetIsOn.
 */
#include "platform/ui/toggle.h"

#include "platform/core/codecs.h"

namespace sky {

SKY_REGISTER(Toggle) {
  t.Field("isOn", &Toggle::isOn);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
  t.Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  // Stored before Invoke, so a listener that sets the same value again returns early.
  isOn = on;
  Refresh();
  onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  Refresh();
}

void Toggle::Refresh() {
  float want = isOn ? 1.0f : 0.0f;
  // Layout passes call this repeatedly, so an unchanged alpha is not rewritten.
  if (Graphic* g = graphic.get(); g && g->GetAlpha() != want) g->SetAlpha(want);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

}  // namespace sky
