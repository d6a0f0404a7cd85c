// Separate press, release and click events for one UI object, each bound in
// content to methods by name:
//   {"type": "EventTrigger",
//    "pointerDown": [{"target": "HUD", "method": "OnPress_Gas"}],
//    "pointerUp":   [{"target": "HUD", "method": "OnRelease_Gas"}]}
// The release comes wherever the pointer is let go, so a held pedal is
// always let go. When a Selectable on the same object is not interactable,
// press and click do nothing (a release still follows a press that fired).
#pragma once

#include "platform/core/event.h"
#include "platform/core/component.h"
#include "platform/ui/pointer_handler.h"

namespace sky {

class EventTrigger : public Component, public PointerHandler {
  SKY_COMPONENT(EventTrigger, Component)
 public:
  Event pointerDown;
  Event pointerUp;
  Event pointerClick;

  void OnPointerDown(const PointerEventData&) override { pointerDown.Invoke(); }
  void OnPointerUp(const PointerEventData&) override { pointerUp.Invoke(); }
  void OnPointerClick(const PointerEventData&) override { pointerClick.Invoke(); }
};

}  // namespace sky
