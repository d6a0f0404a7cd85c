/*
 * Counts the pointers holding a control and derives its tint from that count and whether it is
 * interactable.
 */
#include "platform/ui/selectable.h"

#include "platform/core/codecs.h"

namespace sky {

SKY_REGISTER(Selectable) {
  t.Field("interactable", &Selectable::interactable);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("normalColor", &Selectable::normalColor);
  t.Field("pressedColor", &Selectable::pressedColor);
  t.Field("disabledColor", &Selectable::disabledColor);
  t.Field("mainAction", &Selectable::mainAction);
}

Color Selectable::currentTint() const {
  // Comes first, so a control switched off while held shows disabledColor.
  if (!IsInteractable()) return disabledColor;
  return isPressed() ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) { ++pressCount_; }
void Selectable::OnPointerUp(const PointerEventData&) {
  // OnDisable may have zeroed the count mid-press; at -1, the next press would only reach 0 and
  // read as unpressed.
  if (pressCount_ > 0) --pressCount_;
}

}  // namespace sky
