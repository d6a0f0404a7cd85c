// A toggle: a click flips isOn; `graphic` (the check mark) shows while on.
#pragma once

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace sky {

class Toggle : public Selectable, public UIRefresher {
  SKY_COMPONENT(Toggle, Selectable)
 public:
  bool isOn = true;
  Ref<Graphic> graphic;
  EventOf<bool> onValueChanged;

  // onValueChanged fires on a change.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Refresh() override;
  void OnPointerClick(const PointerEventData&) override;
};

}  // namespace sky
