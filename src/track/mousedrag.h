// A turntable the player can turn by hand: while the pointer drags the
// object, it turns about the world vertical with the mouse's "Mouse X" and
// the PlatformRotation on the same object pauses; on release it resumes.
#pragma once

#include "platform/core/component.h"

class mousedrag : public sky::Component {
  SKY_COMPONENT(mousedrag, sky::Component)
 public:
  float rotationSpeed = 0.2f;  // degrees per unit of "Mouse X"
  bool use_main = false;

  void Update() override;
  // Engine-style pointer callbacks, called by Update's own hit test.
  void OnMouseDrag();
  void OnMouseUp();

  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
};
