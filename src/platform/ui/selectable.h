// The base of the controls a player operates (Button, Slider, Toggle,
// InputField). A control that is not interactable still catches the
// pointers that hit it, so nothing behind it reacts, but does nothing.
// Its target graphic (or the first graphic on its object) is tinted: darker
// while pressed, faded while not interactable.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"

namespace sky {

class Selectable : public Component, public PointerHandler {
  SKY_COMPONENT(Selectable, Component)
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The control a keyboard or pad player most likely wants when its window
  // opens (Play, the first level): the focus starts there.
  bool mainAction = false;

  void SetInteractable(bool v) { interactable = v; }
  // Interactable, enabled and active.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool isPressed() const { return pressCount_ > 0; }
  Color currentTint() const;

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override { pressCount_ = 0; }

 private:
  int pressCount_ = 0;  // pointers holding it (two fingers on one button)
};

}  // namespace sky
