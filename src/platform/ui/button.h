// A button: onClick runs when a pointer that went down on it comes up on it.
// For held controls (the driving pedals) put an EventTrigger on the same
// object: its pointerDown and pointerUp events fire on press and release.
#pragma once

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace sky {

class Button : public Selectable {
  SKY_COMPONENT(Button, Selectable)
 public:
  Event onClick;

  void OnPointerClick(const PointerEventData&) override;
};

}  // namespace sky
