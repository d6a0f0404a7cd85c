/*
 * Publishes onClick to content and fires it on a click only while the button is interactable.
 */
#include "platform/ui/button.h"

#include "platform/core/codecs.h"

namespace sky {

SKY_REGISTER(Button) { t.Field("onClick", &Button::onClick); }

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace sky
