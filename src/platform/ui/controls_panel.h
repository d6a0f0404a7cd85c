// The controls page: every action with its bindings (two key slots and a
// gamepad slot by default), rebinding by click and then a press, conflicts
// marked, and "reset to defaults". It builds its own rows under its object
// (which must sit under a Canvas, with a RectTransform giving the page's
// area), so the menu's settings and the pause panel can both hold one by
// adding the component to an object. Changes reach Controls at once and are
// stored by whoever listens to Controls (the app stores them with the progress).
//
// While a slot listens: any key or pad button binds it; a stick or trigger
// pushed past half way binds that direction; Escape cancels; Delete clears.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sky {

class Text;
class Image;

class ControlsPanel : public Component {
  SKY_COMPONENT(ControlsPanel, Component)
 public:
  Ref<GameObject> closeTarget;  // deactivated by the page's Back button (optional)
  int fontSize = 18;            // canvas units
  float rowHeight = 30;         // canvas units

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

  // Operations of the page's buttons, also for scene bindings and tests.
  void Listen(int action, int slot);  // the next press binds this slot
  void CancelListening();
  void ResetToDefaults();
  void Open();  // activates the page's object (a button elsewhere opens it)
  void Back();
  bool listening() const { return listenAction_ >= 0; }
  // The page whose slot waits for a press, if any. The UI takes its input
  // through it before moving the focus, so the press that binds a slot (or
  // Escape that cancels) does nothing else in that frame.
  static ControlsPanel* Listening();
  // Handles this frame's press for the listening slot and takes it from
  // everyone else (Input::UseKeyDown). False while the slot is not yet armed.
  bool TakePress();
  // The label shown on a slot's button now, and the status line.
  std::string SlotLabel(int action, int slot) const;
  const std::string& status() const { return status_; }

 private:
  void Build();
  void Refresh();
  void Bind(int action, int slot, const struct InputBinding& b);
  struct SlotView {
    Ref<Text> text;
    Ref<Image> back;
  };
  std::vector<std::vector<SlotView>> slots_;
  Ref<Text> statusText_;
  std::string status_;
  int listenAction_ = -1, listenSlot_ = -1;
  bool built_ = false;
  bool armed_ = false;  // the click that started listening has been let go
};

}  // namespace sky
